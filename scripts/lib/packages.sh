# Installs the Debian packages given that are not installed yet. A second run on
# a ready machine installs nothing and asks no package server.

# Installs what is missing; returns non-zero when that cannot be done.
install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Gryndle needs these Debian packages: ${missing[*]}" >&2
        echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
        return 1
    fi
    echo "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    if [ -z "${GRYNDLE_APT_UPDATED:-}" ]; then
        apt-get update -qq || return 1
        export GRYNDLE_APT_UPDATED=1
    fi
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Installs what is missing or stops the script.
ensure_packages() {
    install_packages "$@" || exit 1
}

# What building Gryndle needs.
BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libgtest-dev libbenchmark-dev)
