# The Windows build: 64-bit Windows with MinGW-w64, cross-built on Debian
# against the Qt and C libraries in /opt/plinthor-winqt (the windows-release
# preset). Everything particular to it is here, so the rest of the build
# reads the same for both systems.

set(PLINTHOR_WINQT_ROOT /opt/plinthor-winqt CACHE PATH "The MinGW Qt and C libraries (qt6-mingw/, deps-mingw/, re2-mingw/)")

# pkg-config must answer for the target, not for this machine, on every
# configure (the build re-runs it without the preset's environment). The
# libraries it names are looked for inside the target's roots only, so RE2's
# (built by scripts/install-windows-deps.sh) is one of them.
if(CMAKE_CROSSCOMPILING)
    set(ENV{PKG_CONFIG_LIBDIR} ${PLINTHOR_WINQT_ROOT}/deps-mingw/lib/pkgconfig:${PLINTHOR_WINQT_ROOT}/re2-mingw/lib/pkgconfig)
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
    list(APPEND CMAKE_FIND_ROOT_PATH ${PLINTHOR_WINQT_ROOT}/re2-mingw)
endif()

# Each program is built in its own folder, as on Linux, not all in the top
# one (qt_standard_project_setup's choice on Windows): the programs look for
# Samples beside themselves, and Wine finds the DLLs through WINEPATH
# (scripts/wine-run.sh); the packages put DLLs and programs together.
unset(CMAKE_RUNTIME_OUTPUT_DIRECTORY)

# The host's rcc compresses with zstd, which Qt for MinGW cannot read.
set(CMAKE_AUTORCC_OPTIONS --no-zstd)

# The wide-character Win32 API throughout; no min/max macros over std::min.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The windows-release preset has tests: GoogleTest comes from Debian's source
# package, built with the same compiler as the programs.
set(PLINTHOR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for builds without a packaged GoogleTest")
if(PLINTHOR_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${PLINTHOR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    foreach(lib gtest gtest_main gmock gmock_main)
        if(NOT TARGET GTest::${lib})
            add_library(GTest::${lib} ALIAS ${lib})
        endif()
    endforeach()
endif()

# Test programs run under Wine, each in the prefix the run's set-up test
# made (see scripts/wine-run.sh); the DLLs they need are copied beside them.
# The test lists are read when ctest runs, not after each build: a Windows
# program cannot be run reliably as a step of the build.
set(PLINTHOR_WINE_RUNNER ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PLINTHOR_WINE_RUNNER})
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The programs' icon. Qt for MinGW has no SVG support, so the drawing is
# rendered here at the sizes Windows shows (rsvg-convert) and put together
# as one .ico (ImageMagick), which the window loads from its resources and
# each program carries as its icon resource (Explorer, the taskbar).
find_program(PLINTHOR_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PLINTHOR_IMAGEMAGICK_CONVERT NAMES convert-im6.q16 convert-im6 convert REQUIRED)
set(PLINTHOR_ICON_SIZES 16 20 24 32 40 48 64 128 256)

# Makes `output` (an .ico) from the SVG icon, in the current folder's build.
function(plinthor_windows_icon output)
    set(svg ${PROJECT_SOURCE_DIR}/app/resources/plinthor.svg)
    set(commands)
    set(pngs)
    foreach(size IN LISTS PLINTHOR_ICON_SIZES)
        set(png ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
        list(APPEND commands COMMAND ${PLINTHOR_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg})
        list(APPEND pngs ${png})
    endforeach()
    add_custom_command(
        OUTPUT ${output}
        ${commands}
        COMMAND ${PLINTHOR_IMAGEMAGICK_CONVERT} ${pngs} ${output}
        DEPENDS ${svg}
        COMMENT "Rendering the Windows icon"
        VERBATIM)
endfunction()

# Gives the program `target` the icon `ico` and a version resource that
# says what it is.
function(plinthor_windows_resources target ico description)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    string(REPLACE "." "," version_commas "${PROJECT_VERSION}.0")
    file(CONFIGURE OUTPUT ${rc} CONTENT [=[
#include <winver.h>
1 ICON "@ico@"
1 VERSIONINFO
FILEVERSION @version_commas@
PRODUCTVERSION @version_commas@
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "CompanyName", "Team Tarnwick"
      VALUE "FileDescription", "@description@"
      VALUE "FileVersion", "@PROJECT_VERSION@"
      VALUE "InternalName", "@target@"
      VALUE "OriginalFilename", "@target@.exe"
      VALUE "ProductName", "Plinthor"
      VALUE "ProductVersion", "@PROJECT_VERSION@"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
]=] @ONLY)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
    target_sources(${target} PRIVATE ${rc})
endfunction()
