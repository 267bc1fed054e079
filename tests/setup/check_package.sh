#!/bin/sh
# Builds the Debian package with CPack in the build folder, then checks what it holds: the
# install layout under /opt/Marlowind, the /usr/bin link, a valid desktop entry and AppStream
# metadata, the icon, and dependencies apt can resolve.
set -eu
build=$1
cd "$build"
rm -rf packages
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls packages/*.deb)
echo "package: $deb"
dpkg-deb -c "$deb" | awk '{print $6 $7 $8}' | tee packages/contents.txt
for path in ./opt/Marlowind/Skerrow1 ./opt/Marlowind/Fallowby ./opt/Marlowind/libskr_webkit.so \
            ./opt/Marlowind/dat/data.dat ./opt/Marlowind/res/finished.wav \
            ./opt/Marlowind/skerrow1.conf ./usr/share/applications/marlowind.desktop \
            ./usr/share/metainfo/com.hollin.marlowind.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/marlowind.svg; do
  grep -qx "$path" packages/contents.txt || { echo "missing from the package: $path"; exit 1; }
done
grep -qx './usr/bin/skerrow1->/opt/Marlowind/Skerrow1' packages/contents.txt ||
  { echo "no /usr/bin/skerrow1 link to the program"; exit 1; }
# Nothing of the build or the tests slips in.
if grep -E 'tests|bench|reference_service' packages/contents.txt; then
  echo "test or benchmark files in the package"; exit 1
fi
rm -rf packages/root
dpkg-deb -x "$deb" packages/root
desktop-file-validate packages/root/usr/share/applications/marlowind.desktop
appstreamcli validate --no-net packages/root/usr/share/metainfo/com.hollin.marlowind.metainfo.xml
# The program is stripped, and dependencies were computed from its libraries.
file packages/root/opt/Marlowind/Skerrow1 | grep -q 'stripped' 
! file packages/root/opt/Marlowind/Skerrow1 | grep -q 'not stripped'
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt5webenginewidgets5 libqt5webkit5 libsqlite3-0 libcurl4; do
  echo "$depends" | grep -q "$lib" || { echo "dependency $lib not computed"; exit 1; }
done
# apt can bring all of them on this Debian release.
apt-get install --simulate --no-install-recommends "./$deb" >packages/apt.log 2>&1 ||
  { cat packages/apt.log; exit 1; }
echo "package checked"
