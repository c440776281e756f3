# The LLVM version of the style check (clang-format) and of the fuzz targets
# (clang, libFuzzer). Sourced, not run.
#
# One version, the first of llvm_versions that the release has: Debian 12 and
# Debian 13 both have 19 (the same 19.1.7), so the style check gives the same
# verdict on both; 14 is Debian 12's own, for a mirror of it from before its
# 19. The code is kept in the forms that 14 and 19 format alike.
llvm_versions=(19 14)

llvm_packages_of() { echo "clang-format-$1 clang-$1 libclang-rt-$1-dev"; }

# The version to install: the first of the list that is installed or that the
# package lists offer; the first of the list when the lists know none (an
# install then reads them anew).
llvm_version_to_install() {
  local v
  for v in "${llvm_versions[@]}"; do
    if dpkg-query -W -f='${Status}' "clang-format-$v" 2>/dev/null | grep 'install ok installed' >/dev/null ||
       apt-cache policy "clang-format-$v" 2>/dev/null | grep 'Candidate: [0-9]' >/dev/null; then
      echo "$v"
      return 0
    fi
  done
  echo "${llvm_versions[0]}"
}

# The version whose clang-format and clang++ are installed, the first of the
# list; fails, saying what installs them, when there is none.
llvm_installed_version() {
  local v
  for v in "${llvm_versions[@]}"; do
    if command -v "clang-format-$v" >/dev/null && command -v "clang++-$v" >/dev/null; then
      echo "$v"
      return 0
    fi
  done
  echo "no clang-format and clang++ of LLVM ${llvm_versions[*]} (scripts/install-deps --tests installs them)" >&2
  return 1
}
