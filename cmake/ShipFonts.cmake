# Copies the faces the game draws with, and their licences, into the resource root's fonts/.
# Run by the asset step: cmake -DOUT=<resources> -DLATIN=<ttf> -DLATIN_LICENSE=<file>
#   -DJAPANESE=<ttf> -DJAPANESE_LICENSE=<file> -P ShipFonts.cmake
if(NOT OUT)
  message(FATAL_ERROR "ShipFonts: OUT is not set")
endif()
foreach(var LATIN LATIN_LICENSE JAPANESE JAPANESE_LICENSE)
  if(NOT EXISTS "${${var}}")
    message(FATAL_ERROR "ShipFonts: ${var} is missing (${${var}})")
  endif()
endforeach()
file(MAKE_DIRECTORY "${OUT}/fonts")
# The shipped names are the ones the font chain looks for; the licence files sit beside them.
file(COPY_FILE "${LATIN}" "${OUT}/fonts/DejaVuSans.ttf" ONLY_IF_DIFFERENT)
file(COPY_FILE "${LATIN_LICENSE}" "${OUT}/fonts/DejaVuSans.LICENSE.txt" ONLY_IF_DIFFERENT)
file(COPY_FILE "${JAPANESE}" "${OUT}/fonts/ipagp.ttf" ONLY_IF_DIFFERENT)
file(COPY_FILE "${JAPANESE_LICENSE}" "${OUT}/fonts/ipagp.LICENSE.txt" ONLY_IF_DIFFERENT)
