#!/usr/bin/env bash
# The bash completion, loaded as bash-completion loads it: registered for
# quarvel (complete -p), and what it offers after each kind of word.
# Usage: check_completion.sh COMPLETION_FILE
set -euo pipefail
completion=$(realpath "$1")
library=/usr/share/bash-completion/bash_completion
if [[ ! -f $library ]]; then
  echo "FAIL: $library not found: scripts/install-deps installs it (Debian package bash-completion)" >&2
  exit 1
fi
scratch=$(mktemp -d /tmp/quarvel-completion-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/work/data/sub" "$scratch/work/out"
touch "$scratch/work/a.xml" "$scratch/work/list.txt"
cd "$scratch/work"

# Each case: the words of the line (the last one being completed, words
# split at "=" as bash splits them), then "::" and the offers, sorted.
cat >"$scratch/cases.bash" <<'SCRIPT'
source "$1"
source "$2"
registered=$(complete -p quarvel)
[[ $registered == "complete -F _quarvel quarvel" ]] || { echo "FAIL: complete -p quarvel: $registered"; exit 1; }
[[ $(compgen -A function _quarvel) == _quarvel ]] || { echo "FAIL: no function _quarvel"; exit 1; }
failures=0
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  # The line as typed: no blank around the "=" of an option.
  COMP_LINE=$1
  local i
  for ((i = 1; i < $#; ++i)); do
    [[ ${COMP_WORDS[i]} == = || ${COMP_WORDS[i - 1]} == = ]] || COMP_LINE+=" "
    COMP_LINE+=${COMP_WORDS[i]}
  done
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _quarvel quarvel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
  local words=() word
  while [[ $1 != "::" ]]; do words+=("$1"); shift; done
  shift
  local got
  got=$(offers "${words[@]}")
  if [[ $got != "$*" ]]; then
    echo "FAIL: '${words[*]}' offers '$got', expected '$*'"
    failures=$((failures + 1))
  fi
}
expect quarvel --js :: --json --json=only
expect quarvel --json = "" :: only
expect quarvel --re :: --recursive
expect quarvel --co :: --corpus
expect quarvel --output :: --output-dir=
expect quarvel -d "" :: data out
expect quarvel --directory = "" :: data out
expect quarvel -o "" :: data out
expect quarvel --output-dir = d :: data
expect quarvel --files-from = "" :: a.xml data list.txt out
expect quarvel -r "" :: a.xml data list.txt out
expect quarvel --merge -o out "" :: data out
expect quarvel --diff "" :: data out
expect quarvel -j "" ::
all=$(offers quarvel -)
for option in -d --directory= -r --recursive --files-from= -o --output-dir= -j --jobs= -v --verbose --json \
  --json=only --corpus --merge --diff -h --help -V --version; do
  [[ " $all " == *" $option "* ]] || { echo "FAIL: '-' does not offer $option: $all"; failures=$((failures + 1)); }
done
exit $((failures > 0))
SCRIPT
bash --norc --noprofile "$scratch/cases.bash" "$library" "$completion" </dev/null
echo "completion: every case offers what it should"
