#!/usr/bin/env bash
# Checks an installed kpxml as clerks use it, on a machine that has only what the package's
# Depends brought: run as root inside a fresh Debian 12 root where `apt-get install ./kpxml_*.deb`
# has just run (scripts/package_test.sh puts it there). Each clerk is the unprivileged user nobody
# with a new, empty home and no XDG variables.
set -euo pipefail

fail() { echo "installed_check: $*" >&2; exit 1; }
doc=/usr/share/doc/kpxml
sample="$doc/销货清单样板.xlsx"
manual=开票软件手工导入数据/甲公司
home=

new_clerk() {
    home=$(mktemp -d /tmp/clerk.XXXXXX)
    chown nobody:nogroup "$home"
}
as_clerk() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
        env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
invoice_files() { find "$1" -name '*.xml' 2>/dev/null | wc -l; }

[[ -x /usr/bin/kpxml && -x /usr/bin/kpxml-cli ]] || fail "the programs are not in /usr/bin"
[[ -f $sample && -f $doc/使用说明.md ]] || fail "the user guide or the samples are missing in $doc"

new_clerk
as_clerk kpxml-cli --help >/dev/null || fail "kpxml-cli --help failed"

# The first export: the clerk's register is made empty in the clerk's data folder, and the
# invoice file lands in the clerk's documents folder.
as_clerk kpxml-cli export "$sample" --buyer 甲公司 --mode manual || fail "the export failed"
[[ -f $home/.local/share/kpxml/DBInfo.db ]] || fail "no register in the clerk's data folder"
(($(invoice_files "$home/Documents/kpxml/$manual") == 1)) \
    || fail "no invoice file under the clerk's documents folder"
echo "export: the register and the invoice file are in the clerk's own folders"

# An office's settings in /etc/kpxml, for a clerk who has none of their own.
office=$(mktemp -d /tmp/office.XXXXXX)
chown nobody:nogroup "$office"
mkdir -p /etc/kpxml
printf '[output]\nroot=%s\n' "$office" >/etc/kpxml/kpxml.ini
new_clerk
as_clerk kpxml-cli export "$sample" --buyer 甲公司 --mode manual || fail "the export failed"
(($(invoice_files "$office/$manual") == 1)) || fail "/etc/kpxml/kpxml.ini was not followed"
rm -r /etc/kpxml
echo "export: /etc/kpxml/kpxml.ini is followed by a clerk without settings of their own"

# The window on the offscreen platform with the sample as its argument, for a few seconds: it
# finds its platform plugin and the register's SQL driver (Qt names each library it loads) and
# makes the new clerk's register at its first start.
new_clerk
log=$home/window.log
set +e
as_clerk QT_QPA_PLATFORM=offscreen QT_DEBUG_PLUGINS=1 timeout 8 kpxml "$sample" >"$log" 2>&1
status=$?
set -e
# 124: still running when the time was up, as a window waiting for its user is.
((status == 124)) || { tail -n 40 "$log"; fail "the window ended by itself (exit $status)"; }
for library in libqoffscreen.so libqsqlite.so; do
    grep -q "/$library\" loaded library" "$log" || { tail -n 40 "$log"; fail "the window did not load $library"; }
done
[[ -f $home/.local/share/kpxml/DBInfo.db ]] || fail "the window made no register for the clerk"
echo "window: started with the sample, platform plugin and SQLite driver loaded, register made"
