#!/usr/bin/env bash
# check-completions.sh TOOL SOURCE_DIR: the bash completion in docs/completions
# completes a partial command, a partial option (global and a command's), and a
# file argument; and every command and option the tool's --help lists is in
# each of the three completions (bash, zsh, fish) and in the manual page.
set -u
tool=$1
src=$2
docs=$src/docs
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$docs/completions/karvo2.bash"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch edid-one.bin edid-two.hex world.plist

# complete WANT WORD...: completes the last WORD after the others; WANT is the
# replies, sorted and joined by spaces.
complete_case() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _karvo2
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$want" ] || fail "karvo2 ${*:2}<TAB>: got '$got', want '$want'"
}

complete_case "screens" karvo2 scr
complete_case "gamma gamut" karvo2 gam
complete_case "find" karvo2 --world world.plist fi
complete_case "--quiet" karvo2 --qu
complete_case "--json" karvo2 screens --js
complete_case "--identity" karvo2 gamma 0 --id
complete_case "--point --product" karvo2 find --p
complete_case "edid-one.bin edid-two.hex" karvo2 edid edid-
complete_case "world.plist" karvo2 --world wor
complete_case "world.plist" karvo2 --world world.plist --save wor
complete_case "" karvo2 find --serial M

# Every command and option of the tool's help, in every completion and the manual.
commands=$("$tool" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && /^  [a-z]/ {print $1}')
[ -n "$commands" ] || fail "no commands in karvo2 --help"
options=$("$tool" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
for command in $commands; do
    options="$options $("$tool" "$command" --help 2>/dev/null | sed -n '/^Options:/,$p' | grep -o -- '^  *\(-h,\)\?--[a-z][a-z-]*' | sed 's/.*--/--/')"
done
for file in completions/karvo2.bash completions/_karvo2 completions/karvo2.fish karvo2.1; do
    text=$(sed 's/\\-/-/g' "$docs/$file")
    for command in $commands; do
        grep -qw -- "$command" <<<"$text" || fail "$file does not name the command $command"
    done
    for option in $(printf '%s\n' $options | sort -u); do
        case $file in
        *.fish) word="-l ${option#--}" ;;
        *) word=$option ;;
        esac
        grep -qF -- "$word" <<<"$text" || fail "$file does not name the option $option"
    done
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "completions and manual page cover $(wc -w <<<"$commands") commands"
