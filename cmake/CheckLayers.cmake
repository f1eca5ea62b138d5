# The house's layers: one table of which folder may include which, checked over every C++ file.
# Run at configure time (include()), at build time, or on any copy of the tree:
#   cmake -DROOT=/path/to/tree -P cmake/CheckLayers.cmake
# A broken rule fails with one line per include, naming the file, the include and the rule.
cmake_policy(VERSION 3.20)

# The layer a path (relative to ROOT) belongs to; empty when it is in none.
function(_pindol_layer_of path out)
  if(path MATCHES "^src/net/wire/")
    set(${out} "src/net/wire" PARENT_SCOPE)
  elseif(path MATCHES "^(src|host)/([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}" PARENT_SCOPE)
  elseif(path MATCHES "^(engine|server|tools|tests|bench)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# The whole check, in a function so that nothing of it leaks into the including project.
function(_pindol_check_layers ROOT)
  get_filename_component(ROOT "${ROOT}" REALPATH)
  # What each layer stands on, bottom first. A folder always includes its own files; the lists
  # name folders (everything in them) or single headers. Nothing here is an exception: a file
  # that needs more than its row allows sits in the wrong folder and moves.
  set(_services "engine src/net/wire src/common")
  set(_below_model "${_services} src/save src/level src/net")
  set(_below_screens "${_below_model} src/model src/ui src/fighter")
  set(_game "src/common src/save src/level src/net src/net/wire src/model src/ui src/fighter src/normal src/hub src/battle src/classic")
  set(_screens "screens open each other by name through ScreenRegistry, never by header")

  # Each row: FOLDER | what it may include, by spaces (- for nothing but itself) | why.
  set(PINDOL_LAYERS
    "engine | - | the engine knows nothing of the game, its hosts or its tools"
    "src/net/wire | - | the wire format is shared with the relay and stands on nothing"
    "src/common | engine src/net/wire | the services every screen needs stand below the rest of the game"
    "src/save | ${_services} | saved records stand on the services only"
    "src/level | ${_services} | the level kit stands on the services only"
    "src/net | ${_services} | the real-time client stands on the services and the wire format only"
    "src/model | ${_below_model} | the model stands below everything that shows it"
    "src/ui | ${_below_model} src/model | the shared widgets stand on the model, beside the fighters"
    "src/fighter | ${_below_model} src/model | the fighters stand on the model, beside the widgets"
    "src/normal | ${_below_screens} | ${_screens}"
    "src/hub | ${_below_screens} | ${_screens}"
    "src/battle | ${_below_screens} | ${_screens}"
    "src/classic | ${_below_screens} | ${_screens}"
    "src/app | engine ${_game} | the composition root may include the whole game, but no host"
    "host/* | engine src/app src/common/HostBridge.h src/common/ScreenRegistry.h | a host runs the game through app/, implements the host services and opens screens by name"
    "server | src/net/wire | the relay shares only the wire format with the game"
    "tools | src/fighter/FighterGeometry.h | tools build on the game's data tables, not on its code"
    "tests | * | tests may reach every layer"
    "bench | * | benchmarks may reach every layer")

  # Where a quoted or angled include is looked for after the including file's own folder: the
  # include paths the targets give (src/ and engine/ for the game, the wire's, the hosts', ...).
  set(_roots src engine src/net/wire host/desktop host/android server tests tools/assetgen)

  # Splits the table into _rule_<layer> (the allowed list) and _why_<layer>.
  set(_known "")
  foreach(_row IN LISTS PINDOL_LAYERS)
    string(REGEX MATCH "^([^|]+)\\|([^|]+)\\|(.+)$" _m "${_row}")
    string(STRIP "${CMAKE_MATCH_1}" _layer)
    string(STRIP "${CMAKE_MATCH_2}" _allowed)
    string(STRIP "${CMAKE_MATCH_3}" _why)
    separate_arguments(_allowed UNIX_COMMAND "${_allowed}")
    list(APPEND _known "${_layer}")
    set("_rule_${_layer}" "${_allowed}")
    set("_why_${_layer}" "${_why}")
  endforeach()

  set(_bad "")
  # The table stays true: a row whose folder is gone fails too.
  foreach(_layer ${_known})
    if(NOT _layer MATCHES "\\*" AND NOT IS_DIRECTORY "${ROOT}/${_layer}")
      list(APPEND _bad "${_layer}/ is in the layer table but not in the tree: remove its row from cmake/CheckLayers.cmake")
    endif()
  endforeach()
  file(GLOB _src_dirs LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/src/*")
  foreach(_dir ${_src_dirs})
    if(IS_DIRECTORY "${ROOT}/${_dir}" AND NOT _dir IN_LIST _known)
      list(APPEND _bad "${_dir}/ is a folder the layer table does not place: add its row to cmake/CheckLayers.cmake")
    endif()
  endforeach()

  set(_globs "")
  foreach(_top engine src host server tools)
    foreach(_ext h hpp cpp cc inl)
      list(APPEND _globs "${ROOT}/${_top}/*.${_ext}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE _files ${_globs})
  list(SORT _files)

  foreach(_file ${_files})
    file(RELATIVE_PATH _rel "${ROOT}" "${_file}")
    _pindol_layer_of("${_rel}" _from)
    set(_rule_key "${_from}")
    if(_from MATCHES "^host/")
      set(_rule_key "host/*")
    endif()
    if(NOT _rule_key IN_LIST _known)
      if(_from STREQUAL "")
        list(APPEND _bad "${_rel} sits directly in a top folder, in no layer: move it into the folder it belongs to")
      endif()
      continue() # an unplaced src/ folder is reported once, above
    endif()
    set(_allowed "${_rule_${_rule_key}}")
    if(_allowed STREQUAL "*")
      continue()
    endif()
    get_filename_component(_dir "${_file}" DIRECTORY)
    file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
    foreach(_line ${_lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*$" "\\1;\\2" _parts "${_line}")
      list(GET _parts 0 _kind)
      list(GET _parts 1 _name)
      string(STRIP "${_line}" _shown)
      if(NOT _name MATCHES "\\.")
        continue() # <vector> and the like
      endif()
      set(_found "")
      if(_kind STREQUAL "\"" AND EXISTS "${_dir}/${_name}")
        set(_found "${_dir}/${_name}")
      else()
        foreach(_root ${_roots})
          if(EXISTS "${ROOT}/${_root}/${_name}")
            set(_found "${ROOT}/${_root}/${_name}")
            break()
          endif()
        endforeach()
      endif()
      if(NOT _found)
        # A library's header. The engine and the wire format name their own headers in quotes
        # only, so a quoted name found nowhere there is a game or platform header gone astray.
        if(_kind STREQUAL "\"" AND _allowed STREQUAL "-")
          list(APPEND _bad "${_rel}: ${_shown} is no header of ${_from}/ (${_from} may include only itself: ${_why_${_rule_key}})")
        endif()
        continue()
      endif()
      get_filename_component(_found "${_found}" REALPATH)
      file(RELATIVE_PATH _target "${ROOT}" "${_found}")
      _pindol_layer_of("${_target}" _to)
      if(_to STREQUAL _from)
        continue()
      endif()
      set(_ok FALSE)
      if(NOT _allowed STREQUAL "-")
        foreach(_entry ${_allowed})
          if(_entry STREQUAL _to OR _entry STREQUAL _target)
            set(_ok TRUE)
            break()
          endif()
        endforeach()
      endif()
      if(NOT _ok)
        if(_to STREQUAL "")
          set(_to "outside the layers")
        endif()
        if(_allowed STREQUAL "-")
          set(_may "only itself")
        else()
          list(JOIN _allowed ", " _may)
          set(_may "only ${_may} and itself")
        endif()
        list(APPEND _bad "${_rel}: ${_shown} reaches ${_to} (${_target}), but ${_rule_key} may include ${_may}: ${_why_${_rule_key}}")
      endif()
    endforeach()
  endforeach()

  if(_bad)
    list(JOIN _bad "\n  " _report)
    message(FATAL_ERROR "Layer check (cmake/CheckLayers.cmake) failed:\n  ${_report}\n")
  endif()
endfunction()

if(ROOT)
  _pindol_check_layers("${ROOT}")
else()
  _pindol_check_layers("${CMAKE_SOURCE_DIR}")
endif()
