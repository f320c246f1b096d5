#!/usr/bin/env bash
# ensure_packages from the set-up scripts, as a normal user, with a package
# that is not installed. Without sudo it says in one line what to do and
# fails; with sudo (a stand-in that only records its command) it asks sudo
# to install the package. Run as root, the cases run as nobody.
set -euo pipefail
common=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/rq4700-ensure.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# A PATH of the few tools the function uses, and sudo only where a case adds it.
tools=$work/tools
mkdir "$tools"
for tool in bash dpkg-query grep id env; do
    ln -s "$(command -v "$tool")" "$tools/$tool"
done
cp "$common" "$work/common.sh"
chmod -R a+rX "$work"

as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    else
        "$@"
    fi
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs ensure_packages in a clean environment whose PATH is $1.
ensure() {
    local status=0
    as_user env -i PATH="$1" HOME="$work" bash -c '. "$1"; shift; ensure_packages "$@"' bash \
        "$work/common.sh" bash rq4700-no-such-package >"$work/out" 2>"$work/err" || status=$?
    echo "$status"
}

status=$(ensure "$tools")
[ "$status" -ne 0 ] || fail "no sudo: exit status 0"
[ ! -s "$work/out" ] || fail "no sudo: printed on standard output: $(cat "$work/out")"
expected="Missing Debian packages: rq4700-no-such-package; run this as root, or install sudo (as root: apt-get install sudo)."
[ "$(cat "$work/err")" = "$expected" ] || fail "no sudo: said: $(cat "$work/err")"

# Every package there: nothing to do, with or without sudo.
as_user env -i PATH="$tools" bash -c '. "$1"; ensure_packages bash' bash "$work/common.sh" >"$work/out" 2>&1 ||
    fail "installed package: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "installed package: said: $(cat "$work/out")"

with_sudo=$work/with-sudo
mkdir "$with_sudo"
cat >"$with_sudo/sudo" <<'SUDO'
#!/bin/bash
echo "sudo $*"
SUDO
chmod 755 "$with_sudo/sudo"
status=$(ensure "$with_sudo:$tools")
[ "$status" -eq 0 ] || fail "with sudo: exit status $status: $(cat "$work/err")"
printf -v expected '%s\n' "Installing: rq4700-no-such-package" "sudo apt-get update -q" \
    "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends rq4700-no-such-package"
[ "$(cat "$work/out")"$'\n' = "$expected" ] || fail "with sudo: said: $(cat "$work/out")"
echo "ensure_packages: no sudo, nothing missing, with sudo: as expected"
