# bash completion for hollowmere-scan                      -*- shell-script -*-

_hollowmere_scan()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --ignore-names | --junk-names)
            _filedir
            return
            ;;
        --zero-byte | --skip-system | --ignore-hidden | --junk)
            COMPREPLY=($(compgen -W 'on off' -- "$cur"))
            return
            ;;
    esac
    $split && return

    # After "--" every word is a folder to scan.
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir -d
            return
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--zero-byte= --skip-system= --ignore-hidden=
            --ignore-names= --junk= --junk-names= --older-than= -x
            --one-file-system --max-depth= --json --defaults --trash --delete
            --put-back -0 --null -h --help --version --' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    _filedir -d
} &&
    complete -F _hollowmere_scan hollowmere-scan

# ex: filetype=sh
