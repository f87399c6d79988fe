# Compiles every file of the RTF converter (extract/rtf) with no include path
# but the converter's own header folders, as `ctest` runs it: a Qt header
# (or any header of the rest of the program) in the converter fails here,
# whatever the build links. Run as
#   cmake -DCOMPILER=c++ -DSOURCE_DIR=.../extract/rtf -DINCLUDES=dir1,dir2
#         -DWORK_DIR=... -P compile_without_qt.cmake
foreach(variable COMPILER SOURCE_DIR INCLUDES WORK_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${variable} is not set")
    endif()
endforeach()

file(GLOB headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h")
file(GLOB sources "${SOURCE_DIR}/*.cpp")
if(NOT headers OR NOT sources)
    message(FATAL_ERROR "no sources in ${SOURCE_DIR}")
endif()
# Every header through the folder its users include it from.
set(allHeaders "${WORK_DIR}/every_rtf_header.cpp")
file(WRITE "${allHeaders}" "")
foreach(header IN LISTS headers)
    file(APPEND "${allHeaders}" "#include \"extract/rtf/${header}\"\n")
endforeach()

string(REPLACE "," ";" includes "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS includes)
    list(APPEND flags "-I${dir}")
endforeach()
execute_process(COMMAND "${COMPILER}" ${flags} "${allHeaders}" ${sources}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
list(LENGTH headers headerCount)
list(LENGTH sources sourceCount)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "extract/rtf does not compile on its own (no Qt, nothing of the rest of the program):\n${output}")
endif()
message(STATUS "extract/rtf: ${headerCount} headers and ${sourceCount} sources compile without Qt")
