# What the Windows scripts share: the Qt for Windows kit, the cross-build of the
# whole tree in build-windows, and a wine prefix of the build's own.

# The folder where scripts/windows-qt makes the kit.
windows_qt_cache() {
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/gryndle/qt-windows/qt6-win"
}

# The kit's folder: GRYNDLE_QT_WINDOWS, else the one scripts/windows-qt makes.
windows_qt_kit() {
    local kit="${GRYNDLE_QT_WINDOWS:-$(windows_qt_cache)}"
    if [ ! -f "$kit/lib/cmake/Qt6/Qt6Config.cmake" ]; then
        echo "No Qt for Windows in $kit." >&2
        echo "Make one with scripts/windows-qt (about 15 minutes on 2 cores), or point" >&2
        echo "GRYNDLE_QT_WINDOWS at the qt6-win folder of an unpacked kit." >&2
        return 1
    fi
    (cd "$kit" && pwd)
}

# Configures and builds everything for Windows in build-windows (Release, lean).
windows_build() {
    local kit
    kit=$(windows_qt_kit) || exit 1
    ensure_packages cmake ninja-build g++-mingw-w64-x86-64-posix googletest qt6-base-dev qt6-base-dev-tools
    cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
        -DCMAKE_PREFIX_PATH="$kit" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=Release -DGRYNDLE_WARNINGS_AS_ERRORS="${CI:+ON}" >/dev/null
    cmake --build build-windows
}

# A wine prefix of the build's own in Windows 10 mode (Qt 6's least Windows), so
# that no user's wine settings are touched.
windows_wine_prefix() {
    ensure_packages wine wine64
    export WINEPREFIX="$PWD/build-windows/wineprefix"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 || true
        wineserver --wait || true
    fi
    if ! wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentMajorVersionNumber 2>/dev/null |
        grep -q 0xa; then
        wine winecfg /v win10 >/dev/null 2>&1
        wineserver --wait || true
    fi
}

# The Windows form of a path on this machine, as wine sees it (drive Z:).
windows_path() {
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}
