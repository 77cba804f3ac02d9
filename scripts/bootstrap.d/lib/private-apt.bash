# Sourced by bootstrap steps: an apt configuration of the step's own, in a scratch folder, so the
# machine's apt state is neither read for sources nor changed.
#   private_apt_setup <scratch folder> <sources.list line>...   then   apt-get "${apt_opts[@]}" ...

# The mirror this machine's apt sources use for a suite (bookworm, bookworm-security, ...).
apt_mirror_for() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
    awk -v rel="$1" '$2 == rel { print $1; exit }'
}

private_apt_setup() {
  local dir=$1
  shift
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/none"
  printf '%s\n' "$@" >"$dir/sources.list"
  apt_opts=(-qq -o "Dir::Etc::sourcelist=$dir/sources.list" -o "Dir::Etc::sourceparts=$dir/none"
    -o "Dir::Etc::preferencesparts=$dir/none" -o "Dir::State::Lists=$dir/lists"
    -o "Dir::Cache=$dir/cache" -o "APT::Architectures::=amd64" -o "Acquire::Languages=none"
    -o "APT::Sandbox::User=root")
}
