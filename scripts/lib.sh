# Shared by the scripts: moves to the project's root, installs what a preset needs and builds it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# install PACKAGE...: those Debian packages that are missing.
install() {
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}" >&2
    "${as_root[@]}" apt-get update -qq >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# build PRESET [TARGET]
build() {
    local packages=(g++ cmake ninja-build ccache libboost-dev googletest)
    case $1 in
        release) packages+=(libbenchmark-dev) ;;
        sanitize) ;;
        ship) ;;
        powerpc | ship-powerpc) packages+=(g++-powerpc-linux-gnu qemu-user) ;;
        fuzz) packages+=(clang-16 libclang-rt-16-dev llvm-16) ;;
        *) echo "unknown preset '$1': choose release, sanitize, powerpc, fuzz, ship or ship-powerpc" >&2; exit 2 ;;
    esac
    install "${packages[@]}"
    cmake --preset "$1" >/dev/null
    cmake --build "build/$1" --parallel "${JOBS:-$(nproc)}" --target "${2:-all}" -- --quiet >&2
}
