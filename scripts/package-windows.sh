#!/usr/bin/env bash
# Builds Plinthor for 64-bit Windows and makes its two packages, printing
# their paths:
#   build/windows-package/Plinthor-<version>-win64.zip   portable: unpack and run
#   build/windows-package/Plinthor-<version>-setup.exe   installer for one user
# Both hold the same folder: plinthor.exe and plinthor-batch.exe, stripped;
# the Qt, C library and MinGW runtime DLLs they load and no others; Qt's
# windows platform, style and icon plugins; the sample files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-windows-deps.sh >&2

cmake --preset windows-release >/dev/null
cmake --build --preset windows-release --target plinthor plinthor-batch >&2
build=build/windows-release
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package-windows.sh: no version in $build/CMakeCache.txt" >&2; exit 1; }

root=${PLINTHOR_WINQT_ROOT:-/opt/plinthor-winqt}
out=$PWD/build/windows-package
name=Plinthor-$version-win64
stage=$out/$name
rm -rf "$out"
mkdir -p "$stage/platforms" "$stage/styles" "$stage/imageformats" "$stage/Samples"

cp "$build/app/plinthor.exe" "$build/cli/plinthor-batch.exe" "$stage/"
cp "$root/qt6-mingw/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$root/qt6-mingw/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$root/qt6-mingw/plugins/imageformats/qico.dll" "$stage/imageformats/"
# Every DLL the programs and plugins import that Windows does not have.
../shared/windows/deploy-dlls.sh "$stage" "$stage"/*.exe "$stage"/*/*.dll >/dev/null
cp Samples/*.rtf "$stage/Samples/"
# Qt looks for its plugins beside the program, not where it was built.
printf '[Paths]\nPrefix = .\nPlugins = .\n' >"$stage/qt.conf"
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# The portable archive: the folder as it is.
(cd "$out" && rm -f "$name.zip" && zip -qr9 "$name.zip" "$name")

# The installer: the same files, each listed for installing and removing.
install_list=$out/install-files.nsh
uninstall_list=$out/uninstall-files.nsh
: >"$install_list"
: >"$uninstall_list"
while IFS= read -r folder; do
    relative=${folder#"$stage"}
    windows=${relative//\//\\}
    echo "SetOutPath \"\$INSTDIR$windows\"" >>"$install_list"
    while IFS= read -r file; do
        echo "File \"$file\"" >>"$install_list"
        rel=${file#"$stage"/}
        echo "Delete \"\$INSTDIR\\${rel//\//\\}\"" >>"$uninstall_list"
    done < <(find "$folder" -maxdepth 1 -type f | sort)
done < <(find "$stage" -type d | sort)
# Folders last, deepest first, and only when empty: what the user put there stays.
find "$stage" -mindepth 1 -type d | sort -r | while IFS= read -r folder; do
    rel=${folder#"$stage"/}
    echo "RMDir \"\$INSTDIR\\${rel//\//\\}\"" >>"$uninstall_list"
done
echo "SetOutPath \"\$INSTDIR\"" >>"$install_list"
makensis -V2 -DVERSION="$version" -DOUTFILE="$out/Plinthor-$version-setup.exe" -DICON="$PWD/$build/app/plinthor.ico" \
    -DINSTALL_LIST="$install_list" -DUNINSTALL_LIST="$uninstall_list" packaging/windows/plinthor.nsi >&2

echo "$out/$name.zip"
echo "$out/Plinthor-$version-setup.exe"
