# Sourced by the scripts that start Wine (and by scripts/windows.sh for all it runs). Wine turns
# Windows file names into Unix ones in the charset of the Unix locale: under the C locale (a fresh
# Debian root, a job started with an empty environment) every Chinese name, the samples', the
# buyers' folders' and the invoice files', fails to open. A UTF-8 locale is made sure of; one the
# user already has is kept.
if [[ $(locale charmap 2>/dev/null) != UTF-8 ]]; then
    export LC_ALL=C.UTF-8
fi
