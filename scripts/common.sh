# Shared by the set-up scripts: installs the Debian packages that are missing.
# Safe to run again: packages already there are not touched.

ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# What the program needs to build and run.
BUILD_PACKAGES=(g++ cmake make pkgconf qt6-base-dev qt6-qpa-plugins libudev-dev)
# What the tests need beyond that.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev locales desktop-file-utils dpkg-dev groff-base umockdev)

JOBS=$(nproc 2>/dev/null || echo 2)
