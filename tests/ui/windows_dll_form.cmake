# Checks the Windows DLL's form: it exports exactly ExportView and XViewDlgProc, undecorated,
# and carries exactly the resources of tabulor.res, the file the native build compiled from
# the same script with the same compiler: each resource's bytes equal (dll_resources_check).
#
#   cmake -DDLLS="a.dll|b.dll" -DOBJDUMP=... -DCHECKER=dll_resources_check -DRESOURCES=tabulor.res -P windows_dll_form.cmake
#
# The first of the DLLS that exists is checked; without one (no Windows build yet) it
# prints SKIPPED.

string(REPLACE "|" ";" candidates "${DLLS}")
set(DLL "")
foreach(candidate IN LISTS candidates)
  if(EXISTS "${candidate}")
    set(DLL "${candidate}")
    break()
  endif()
endforeach()
if(DLL STREQUAL "")
  message("SKIPPED: no Windows DLL at ${DLLS} (build the windows preset first)")
  return()
endif()
if(NOT OBJDUMP)
  message("SKIPPED: OBJDUMP not found (the MinGW-w64 binutils are not installed)")
  return()
endif()

set(failures "")

# Lines of a text as a CMake list, with list separators kept out of the way.
function(lines_of text out)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(result "")
  foreach(line IN LISTS text)
    string(STRIP "${line}" line)
    if(NOT line STREQUAL "")
      list(APPEND result "${line}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# ---- the exports ----
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()
lines_of("${dump}" dump_lines)
set(in_names FALSE)
set(exports "")
foreach(line IN LISTS dump_lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
endforeach()
if(NOT exports STREQUAL "ExportView;XViewDlgProc")
  string(APPEND failures "exports are [${exports}], expected exactly ExportView and XViewDlgProc\n")
endif()

# ---- the resources ----
execute_process(COMMAND ${CHECKER} ${RESOURCES} ${DLL} OUTPUT_VARIABLE compared ERROR_VARIABLE differences
  RESULT_VARIABLE failed)
if(failed)
  string(APPEND failures "its resources are not those of ${RESOURCES}:\n${differences}")
  # The version resource (type 16) carries the build number and the commit, and says whether
  # the tree had uncommitted changes: a build made before the last commit or change differs
  # there and nowhere else.
  if(differences MATCHES "differs: type 16,")
    string(APPEND failures "the version resource holds the build number and commit each build was made at, and "
      "whether that tree had uncommitted changes: build both at the same commit and state (cmake --build --preset "
      "windows, cmake --build --preset native) and test again\n")
  endif()
endif()

if(NOT failures STREQUAL "")
  string(REPLACE "<semicolon>" ";" failures "${failures}")
  message(FATAL_ERROR "The Windows DLL ${DLL} is not in the expected form:\n${failures}")
endif()
string(STRIP "${compared}" compared)
message("${DLL}: exports ExportView and XViewDlgProc only; ${compared}")
