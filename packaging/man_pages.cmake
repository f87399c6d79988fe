# Manual pages: they name the folders of an installed program, so the build
# fills them in; they are compressed the way Debian ships manual pages.

# Configures `input` into `output` with @PROJECT_VERSION@,
# @CMAKE_INSTALL_FULL_BINDIR@ and @PLINTHOR_SAMPLES_FULL_DIR@, the folder where
# an installed program finds its example files.
function(plinthor_configure_installed_text input output)
    cmake_path(ABSOLUTE_PATH PLINTHOR_SAMPLES_INSTALL_DIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
               OUTPUT_VARIABLE PLINTHOR_SAMPLES_FULL_DIR)
    configure_file(${input} ${output} @ONLY)
endfunction()

# Compresses the built page `page` (named <program>.1) at build time and
# installs it in section 1. Windows has no manual pages.
function(plinthor_install_man_page page)
    if(WIN32)
        return()
    endif()
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    cmake_path(GET page FILENAME name)
    # -n leaves out the name and time, so the same page gives the same bytes.
    add_custom_command(
        OUTPUT ${page}.gz
        COMMAND ${GZIP_EXECUTABLE} -9 -n -k -f ${page}
        DEPENDS ${page}
        COMMENT "Compressing the manual page ${name}"
        VERBATIM)
    add_custom_target(man_${name} ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
