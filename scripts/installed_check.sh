#!/usr/bin/env bash
# Checks an installed kpxml as clerks use it, on a machine that has only what the package's
# Depends brought: run as root inside a fresh Debian 12 root where `apt-get install ./kpxml_*.deb`
# has just run (scripts/package_test.sh puts it there). Each clerk is the unprivileged user nobody
# with a new, empty home and no XDG variables, in a session whose umask lets the group write.
#   installed_check.sh       the programs without a display
#   installed_check.sh x11   the window on an X server (Xvfb and xprop must be installed)
set -euo pipefail
umask 002

fail() { echo "installed_check: $*" >&2; exit 1; }
doc=/usr/share/doc/kpxml
sample="$doc/销货清单样板.xlsx"
manual=开票软件手工导入数据/甲公司
home=

# A home as a desktop session leaves it: open to others, with the usual folders.
new_clerk() {
    home=$(mktemp -d /tmp/clerk.XXXXXX)
    mkdir -p "$home/.local/share" "$home/.config" "$home/Documents"
    chmod -R 755 "$home"
    chown -R nobody:nogroup "$home"
}
as_clerk() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
        env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
invoice_files() { find "$1" -name '*.xml' 2>/dev/null | wc -l; }

# The window on an X server: its own icon, and the window class the menu entry names, so that
# docks and task bars show kpxml's icon and tie the window to its entry.
if [[ ${1:-} == x11 ]]; then
    display=:37
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do [[ -S /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
    new_clerk
    as_clerk DISPLAY="$display" timeout 30 kpxml "$sample" >"$home/window.log" 2>&1 &
    window=
    for _ in $(seq 200); do
        window=$(DISPLAY=$display LC_ALL=C.UTF-8 xwininfo -root -tree \
            | awk '/"增值税发票清单导入工具"/ {print $1; exit}')
        [[ -n $window ]] && break
        sleep 0.1
    done
    [[ -n $window ]] || { cat "$home/window.log"; fail "no kpxml window on the X server"; }
    entry_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/org.kpxml.kpxml.desktop)
    [[ -n $entry_class ]] || fail "the menu entry names no StartupWMClass"
    # Qt names the window before it sets the class and the icon, so the properties are awaited
    # (a loaded machine takes a moment between them), not read once.
    has_property() {
        local name=$1 pattern=$2
        for _ in $(seq 100); do
            DISPLAY=$display xprop -id "$window" "$name" 2>/dev/null | grep -q -- "$pattern" && return 0
            sleep 0.1
        done
        return 1
    }
    has_property WM_CLASS "\"$entry_class\"\$" \
        || fail "the window's class is not the entry's $entry_class: $(DISPLAY=$display xprop -id "$window" WM_CLASS)"
    has_property _NET_WM_ICON 'Icon (' \
        || fail "the window has no icon of its own (_NET_WM_ICON)"
    echo "window: kpxml's icon (_NET_WM_ICON) and the entry's window class ($entry_class)"
    exit 0
fi

[[ -x /usr/bin/kpxml && -x /usr/bin/kpxml-cli ]] || fail "the programs are not in /usr/bin"
for icon in scalable/apps/org.kpxml.kpxml.svg 48x48/apps/org.kpxml.kpxml.png; do
    [[ -f /usr/share/icons/hicolor/$icon ]] || fail "the icon $icon is not installed"
done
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

# What kpxml made is the clerk's alone, although the session's umask lets the group write: another
# account reads neither the register nor the invoices, nor lists the clerk's output.
mode_list() { find "$@" -printf '%m %y %P\n' | sort; }
while read -r mode kind name; do
    [[ $kind == d && $mode == 700 || $kind == f && $mode == 600 ]] \
        || fail "$name is $mode, not the clerk's alone"
done < <(mode_list "$home/.local/share/kpxml" "$home/Documents/kpxml")
as_other() { setpriv --reuid=4242 --regid=4242 --clear-groups -- "$@" >/dev/null 2>&1; }
invoice=$(find "$home/Documents/kpxml" -name '*.xml' | head -n 1)
for file in "$home/.local/share/kpxml/DBInfo.db" "$invoice"; do
    if as_other cat "$file"; then fail "another account could read $file"; fi
done
if as_other ls "$home/Documents/kpxml"; then fail "another account could list the clerk's output"; fi
echo "export: another account reads nothing of the clerk's register and invoices"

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

# Without a display (a text console, ssh without X): one plain line and exit code 1.
set +e
as_clerk kpxml "$sample" >"$home/no-display.out" 2>"$home/no-display.err"
status=$?
set -e
((status == 1)) || fail "without a display the window ended with $status, not 1"
[[ $(wc -l <"$home/no-display.err") -eq 1 ]] && grep -q 'kpxml-cli' "$home/no-display.err" \
    || { cat "$home/no-display.err"; fail "without a display: not the one line naming kpxml-cli"; }
echo "window: without a display, one line on stderr and exit code 1"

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
