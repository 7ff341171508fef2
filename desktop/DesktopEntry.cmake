# Run at install time: writes the desktop entry into the install tree (TYPORIA_DESKTOP_OUTPUT) with
# the installed command's full path in "Exec", quoted and escaped as desktop entries require, so
# any prefix starts the right program.
set(exec "${CMAKE_INSTALL_PREFIX}/bin/typoria")
if(exec MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The install prefix \"${CMAKE_INSTALL_PREFIX}\" holds a control character: a desktop entry cannot name it.")
endif()
# A path with a reserved character is quoted; inside the quotes ", `, $ and \ take a backslash.
if(exec MATCHES "[ \"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
# The value is a string of the entry file too: a backslash doubles again, and "%" starts field codes.
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(TYPORIA_DESKTOP_EXEC "${exec}")
message(STATUS "Installing: ${TYPORIA_DESKTOP_OUTPUT}")
configure_file("${TYPORIA_DESKTOP_SOURCE}" "${TYPORIA_DESKTOP_OUTPUT}" @ONLY)
file(CHMOD "${TYPORIA_DESKTOP_OUTPUT}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# In the install manifest and a package's file list like every other installed file.
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${TYPORIA_DESKTOP_OUTPUT}")
