# The layer check on a copy of the tree: the copy passes as it is, refuses one planted include per rule, and a row whose folder is gone.
#   cmake -DSOURCE=<tree> -DWORK=<scratch folder> -P LayerCheckTest.cmake
cmake_policy(VERSION 3.20)
set(_tree "${WORK}/tree")
file(REMOVE_RECURSE "${_tree}")
foreach(_top engine src host server tools cmake)
  file(COPY "${SOURCE}/${_top}" DESTINATION "${_tree}" PATTERN "build*" EXCLUDE)
endforeach()
# Tests and benchmarks may include anything, so their folders only need to be there.
file(MAKE_DIRECTORY "${_tree}/tests" "${_tree}/bench")

function(run_check out_ok out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${_tree} -P ${_tree}/cmake/CheckLayers.cmake
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(_rc EQUAL 0)
    set(${out_ok} TRUE PARENT_SCOPE)
  else()
    set(${out_ok} FALSE PARENT_SCOPE)
  endif()
  # CMake wraps long messages; compare on single spaces.
  string(REGEX REPLACE "[ \t\r\n]+" " " _text "${_out}${_err}")
  set(${out_text} "${_text}" PARENT_SCOPE)
endfunction()

run_check(_ok _text)
if(NOT _ok)
  message(FATAL_ERROR "the unchanged tree fails the layer check:\n${_text}")
endif()

# One planted file per rule: where it goes, what it includes, and the rule the message must name.
set(_plants
  "engine/base/PlantedA.h|#include \"model/GameModel.h\"|but engine may include only itself"
  "engine/base/PlantedB.h|#include \"NoSuchPlatformHeader.h\"|is no header of engine/"
  "src/net/wire/Planted.h|#include \"base/Log.h\"|but src/net/wire may include only itself"
  "src/common/Planted.h|#include \"model/GameModel.h\"|but src/common may include only engine, src/net/wire and itself"
  "src/save/Planted.cpp|#include \"level/LevelFile.h\"|but src/save may include only"
  "src/level/Planted.cpp|#include <net/RealtimeClient.h>|but src/level may include only"
  "src/net/Planted.cpp|#include \"save/SaveGroup.h\"|but src/net may include only"
  "src/model/Planted.cpp|#include \"ui/BaseBaseLayer.h\"|but src/model may include only"
  "src/ui/Planted.cpp|#include \"fighter/FighterBase.h\"|but src/ui may include only"
  "src/fighter/Planted.cpp|#include \"normal/PlayLayer2.h\"|but src/fighter may include only"
  "src/normal/Planted.cpp|#include \"hub/TitleLayer2.h\"|but src/normal may include only"
  "src/hub/Planted.cpp|#include \"../battle/BattleLayer.h\"|but src/hub may include only"
  "src/battle/Planted.cpp|#include \"classic/TitleLayer.h\"|but src/battle may include only"
  "src/classic/Planted.cpp|#include \"app/GameSession.h\"|but src/classic may include only"
  "src/app/Planted.cpp|#include \"GameHost.h\"|but src/app may include only"
  "host/desktop/Planted.cpp|#include \"ui/BaseBaseLayer.h\"|but host/* may include only"
  "host/android/Planted.cpp|#include \"common/GameUtility.h\"|but host/* may include only"
  "server/Planted.cpp|#include \"base/Log.h\"|but server may include only src/net/wire and itself"
  "tools/assetgen/Planted.cpp|#include \"model/GameModel.h\"|but tools may include only"
  "src/newfolder/Planted.h|// a folder nobody placed|src/newfolder/ is a folder the layer table does not place"
  "src/Planted.h|// a file in no folder|src/Planted.h sits directly in a top folder, in no layer")

foreach(_plant IN LISTS _plants)
  string(REPLACE "|" ";" _cells "${_plant}")
  list(GET _cells 0 _file)
  list(GET _cells 1 _line)
  file(WRITE "${_tree}/${_file}" "// planted\n${_line}\n")
endforeach()
# Allowed includes beside them must stay quiet: a host's contracts, a screen's model.
file(WRITE "${_tree}/host/desktop/PlantedFine.cpp" "#include \"common/HostBridge.h\"\n#include \"app/GameSession.h\"\n")
file(WRITE "${_tree}/src/hub/PlantedFine.cpp" "#include \"model/Game2.h\"\n#include \"fighter/Fighter2.h\"\n")

run_check(_ok _text)
if(_ok)
  message(FATAL_ERROR "the layer check passed a tree with planted violations")
endif()
set(_missing "")
foreach(_plant IN LISTS _plants)
  string(REPLACE "|" ";" _cells "${_plant}")
  list(GET _cells 0 _file)
  list(GET _cells 1 _line)
  list(GET _cells 2 _rule)
  # Every message names the file, the include as written and the rule.
  set(_expect "${_file}: ${_line}")
  if(_line MATCHES "^//")
    set(_expect "")
  endif()
  string(FIND "${_text}" "${_expect}" _at_include)
  string(FIND "${_text}" "${_rule}" _at_rule)
  if(_at_include EQUAL -1 OR _at_rule EQUAL -1)
    list(APPEND _missing "${_file} (${_line}; ${_rule})")
  endif()
endforeach()
foreach(_fine host/desktop/PlantedFine.cpp src/hub/PlantedFine.cpp)
  string(FIND "${_text}" "${_fine}" _at)
  if(NOT _at EQUAL -1)
    list(APPEND _missing "no message for ${_fine}")
  endif()
endforeach()
if(_missing)
  list(JOIN _missing "\n  " _report)
  message(FATAL_ERROR "the layer check's report lacks:\n  ${_report}\nIt said:\n${_text}")
endif()

# A folder the table names that is gone from the tree.
file(REMOVE_RECURSE "${_tree}/tools")
run_check(_ok _text)
string(FIND "${_text}" "tools/ is in the layer table but not in the tree" _at)
if(_ok OR _at EQUAL -1)
  message(FATAL_ERROR "the layer check did not name the table's missing folder tools/:\n${_text}")
endif()
file(REMOVE_RECURSE "${_tree}")
