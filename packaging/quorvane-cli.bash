# bash completion for quorvane-cli

_quorvane_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD-1]}
  local options="--format --quality --out --rename --prefix --start --suffix
    --resize --width --height --sharpen --no-enlarge --rotate --stamp
    --stamp-font --stamp-size --stamp-color --stamp-bold --stamp-italic
    --strip-metadata --no-auto-orient --on-exists --recursive --keep-dates
    --shard --jobs --memory-budget --quiet --verbose --settings --version --help"

  # "--name=value": complete the value of that option. Bash splits the words
  # at "=" when COMP_WORDBREAKS holds it (the default), else it stays whole.
  if [[ $cur == = ]]; then
    cur=""
  elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD-2]}
  elif [[ $cur == --*=* ]]; then
    prev=${cur%%=*}
    cur=${cur#*=}
  fi

  # After "--" every word is a file or folder.
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
    fi
  done

  case $prev in
    --format)
      mapfile -t COMPREPLY < <(compgen -W "keep JPG BMP PCX GIF PNG TIF WEBP AVIF" -- "$cur")
      return ;;
    --resize)
      mapfile -t COMPREPLY < <(compgen -W "fit width height exact" -- "$cur")
      return ;;
    --rotate)
      mapfile -t COMPREPLY < <(compgen -W "-90 90 180" -- "$cur")
      return ;;
    --on-exists)
      mapfile -t COMPREPLY < <(compgen -W "ask rename overwrite" -- "$cur")
      return ;;
    --out)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return ;;
    --quality | --prefix | --start | --suffix | --width | --height | --stamp | \
      --stamp-font | --stamp-size | --stamp-color | --jobs | --memory-budget | --shard)
      return ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options --" -- "$cur")
    return
  fi
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -F _quorvane_cli quorvane-cli
