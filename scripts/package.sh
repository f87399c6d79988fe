#!/usr/bin/env bash
# Builds the Debian package of Plinthor and prints its path.
#
# The package has its own release build in build/package: the programs find
# their example files through the prefix they were built for, so it is built
# for /usr, and it leaves out the tests and benchmarks, which a package does
# not hold. Run scripts/install-deps.sh first (CI does).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/package
cmake --preset release -B "$build" -DCMAKE_INSTALL_PREFIX=/usr \
      -DPLINTHOR_TESTS=OFF -DPLINTHOR_BENCH=OFF >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
app_id=com.tarnwick.Plinthor

# Software centres show the newest release of the metainfo as the version.
newest=$(grep -o -m1 '<release version="[^"]*"' app/resources/plinthor.metainfo.xml.in | cut -d'"' -f2)
if [ "$newest" != "$version" ]; then
    echo "package.sh: the newest release in app/resources/plinthor.metainfo.xml.in is $newest, not $version;" \
         "add a <release> for $version" >&2
    exit 1
fi

cmake --build "$build" -j2 >&2
(cd "$build" && cpack -G DEB) >&2
deb="$PWD/$build/plinthor_${version}_$(dpkg --print-architecture).deb"

# A build machine without help2man or rsvg-convert still builds, but the
# package must hold everything.
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in \
    ./usr/bin/plinthor \
    ./usr/bin/plinthor-batch \
    ./usr/share/plinthor/Samples/harbour-letter.rtf \
    ./usr/share/applications/$app_id.desktop \
    ./usr/share/metainfo/$app_id.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/$app_id.svg \
    ./usr/share/icons/hicolor/128x128/apps/$app_id.png \
    ./usr/share/man/man1/plinthor.1.gz \
    ./usr/share/man/man1/plinthor-batch.1.gz \
    ./usr/share/doc/plinthor/copyright; do
    if ! grep -qxF "$path" <<<"$contents"; then
        echo "package.sh: $deb lacks $path" >&2
        exit 1
    fi
done
echo "$deb"
