#!/bin/sh
# Builds the Debian package with CPack in the build folder and checks it the way Debian does:
# lintian finds no error and no warning; the layout (programs in /usr/lib/<triplet>/skerrow1,
# the /usr/bin link, the settings as a conffile in /etc, documentation, manual page, desktop entry,
# AppStream metadata and icons); dependencies apt can resolve; and an install into a
# throw-away root, where the maintainer scripts set up and take down the x-www-browser and
# gnome-www-browser alternatives.
set -eu
build=$1
cd "$build"
rm -rf packages
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
deb=$(ls packages/*.deb)
echo "package: $deb"
fail() { echo "$*"; exit 1; }
lib=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/skerrow1

lintian --tag-display-limit 0 --display-info "$deb" >packages/lintian.txt 2>&1 || true
cat packages/lintian.txt
if grep -E '^(E|W):' packages/lintian.txt; then fail "lintian reports errors or warnings"; fi

dpkg-deb -c "$deb" | awk '{print $6 $7 $8}' | tee packages/contents.txt
for path in ./$lib/Skerrow1 ./$lib/Skerrow1WebKit \
            ./$lib/dat/data.dat ./$lib/res/finished.wav \
            ./etc/skerrow1/skerrow1.conf ./usr/share/applications/marlowind.desktop \
            ./usr/share/metainfo/com.hollin.marlowind.metainfo.xml \
            ./usr/share/doc/skerrow1/copyright ./usr/share/doc/skerrow1/changelog.Debian.gz \
            ./usr/share/man/man1/skerrow1.1.gz \
            ./usr/share/icons/hicolor/scalable/apps/marlowind.svg \
            ./usr/share/icons/hicolor/48x48/apps/marlowind.png \
            ./usr/share/icons/hicolor/256x256/apps/marlowind.png; do
  grep -qx "$path" packages/contents.txt || fail "missing from the package: $path"
done
grep -qx "./usr/bin/skerrow1->../${lib#usr/}/Skerrow1" packages/contents.txt ||
  fail "no relative /usr/bin/skerrow1 link to the program"
grep -qx "./$lib/skerrow1.conf->/etc/skerrow1/skerrow1.conf" packages/contents.txt ||
  fail "the program folder does not lead to the settings in /etc"
# Nothing of the build, the tests or the installer's own uninstaller slips in, and nothing
# lives in /opt.
if grep -E 'tests|bench|reference_service|Fallowby|^\./opt' packages/contents.txt; then
  fail "files in the package that do not belong there"
fi
[ "$(dpkg-deb -f "$deb" Provides)" = "www-browser" ] || fail "the package does not provide www-browser"
dpkg-deb -I "$deb" conffiles | grep -qx /etc/skerrow1/skerrow1.conf || fail "the settings are no conffile"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in chromium chromium-l10n bubblewrap libqt5webkit5 libsqlite3-0 libcurl4 qttranslations5-l10n; do
  echo "$depends" | grep -q "$dep" || fail "dependency $dep not named"
done
# The Chromium engine is the system's own, kept up to date by it; no copy comes along.
echo "$depends" | grep -q webengine && fail "the package still needs Qt WebEngine"
apt-get install --simulate --no-install-recommends "./$deb" >packages/apt.log 2>&1 ||
  { cat packages/apt.log; exit 1; }

rm -rf packages/root
dpkg-deb -x "$deb" packages/root
desktop-file-validate packages/root/usr/share/applications/marlowind.desktop
appstreamcli validate --no-net packages/root/usr/share/metainfo/com.hollin.marlowind.metainfo.xml
grep -qx 'StartupWMClass=Skerrow1' packages/root/usr/share/applications/marlowind.desktop ||
  fail "the desktop entry does not name the window's class"
file -L packages/root/$lib/Skerrow1 | grep -q ', stripped' || fail "the program is not stripped"
# Only the compatibility engine's own program links an engine library; the browser loads none.
for program in packages/root/$lib/*; do
  [ -f "$program" ] && file -L "$program" | grep -q ELF || continue
  needed=$(objdump -p "$program" | awk '/NEEDED/ {print $2}')
  case "$(basename "$program")" in
    Skerrow1WebKit) echo "$needed" | grep -q WebKit || fail "Skerrow1WebKit does not link Qt WebKit" ;;
    *) echo "$needed" | grep -E 'WebKit|WebEngine' && fail "$(basename "$program") links an engine" ;;
  esac
done

# A throw-away root with an empty dpkg database. The maintainer scripts run outside a chroot
# (the root has no shell); update-alternatives works inside the root that dpkg hands them.
root=$(pwd)/packages/dpkgroot
rm -rf "$root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/alternatives" \
         "$root/etc/alternatives" "$root/usr/bin" "$root/var/log"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
install_into_root() {
  dpkg --root="$root" --log="$root/var/log/dpkg.log" --force-depends --force-script-chrootless \
       --force-not-root "$@" >packages/dpkg.log 2>&1 || { cat packages/dpkg.log; exit 1; }
}
install_into_root -i "$deb"
for name in x-www-browser gnome-www-browser; do
  [ "$(readlink "$root/usr/bin/$name")" = "/etc/alternatives/$name" ] ||
    fail "postinst did not make /usr/bin/$name an alternative"
  [ "$(readlink "$root/etc/alternatives/$name")" = "/usr/bin/skerrow1" ] ||
    fail "the $name alternative does not lead to skerrow1"
done
grep -A2 '^Conffiles:' "$root/var/lib/dpkg/status" | grep -q '/etc/skerrow1/skerrow1.conf' ||
  fail "dpkg does not keep the settings as a conffile"
# A changed conffile survives removal, and the alternatives go with the package.
echo "ServiceBaseUrl = http://changed.example/" >>"$root/etc/skerrow1/skerrow1.conf"
install_into_root -r skerrow1
for name in x-www-browser gnome-www-browser; do
  [ ! -e "$root/etc/alternatives/$name" ] || fail "prerm left the $name alternative"
done
[ ! -e "$root/$lib/Skerrow1" ] || fail "removal left the program"
grep -q 'changed.example' "$root/etc/skerrow1/skerrow1.conf" || fail "removal lost the changed settings"
install_into_root -P skerrow1
[ ! -e "$root/etc/skerrow1/skerrow1.conf" ] || fail "purge left the settings"
echo "package checked"
