# karvo2.bash - bash completion of karvo2: its commands, each command's
# options, and file names where an argument is a file. Installed as
# share/bash-completion/completions/karvo2; needs nothing but bash itself.

_karvo2()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="screens find modes profile gamma gamut edid import capture watch"
    local global="--world --save --trace --quiet --version --help"
    COMPREPLY=()

    # The value of an option: a file name, or a word of the user's own.
    case $prev in
    --world | --save | --svg | --set | --replay)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        compopt -o filenames 2>/dev/null
        return 0
        ;;
    --point | --serial | --product | --scale | --poll)
        return 0
        ;;
    esac

    # The command is the first word that is neither an option nor the value
    # of --world or --save.
    local i cmd=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        --world | --save) ((i++)) ;;
        -*) ;;
        *)
            cmd=${COMP_WORDS[i]}
            break
            ;;
        esac
    done

    if [[ -z $cmd ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$global" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        fi
        return 0
    fi

    local options=
    case $cmd in
    screens) options="--json --wide --svg" ;;
    find) options="--point --serial --product --json --wide" ;;
    modes) options="--json --wide" ;;
    profile) options="--set --clear --json" ;;
    gamma) options="--set --scale --identity --json" ;;
    gamut) options="--svg --json" ;;
    edid) options="--json" ;;
    import | capture) options= ;;
    watch) options="--json --poll --replay" ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options --world --save --trace --quiet --help" -- "$cur")
        return 0
    fi
    # edid and import take files.
    case $cmd in
    edid | import)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        compopt -o filenames 2>/dev/null
        ;;
    esac
    return 0
}

complete -F _karvo2 karvo2
