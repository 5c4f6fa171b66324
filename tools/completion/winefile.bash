# Bash completion for winefile: its commands, the options of each, the --COLUMN options of
# "winefile add", the values of the options that take a word, and wine file names (DIR/BASE,
# the BASE.WNA files of a directory) where a command takes one.

_winefile_columns="--appellation --producer --vintage --type --country --region --vendor
  --purchase-date --price --value --quantity --bin --occasion --food --year-ready
  --breathe-time --drink-by --rating --sweetness --tasting-date --tasting-breathe-time
  --color --intensity --clarity --aroma --aroma-intensity --taste-sweetness --body
  --softness --acidity --flavor --balance --finish --aftertaste --comment1 --comment2
  --comment3 --score1 --score2 --score3 --score4 --color-code"

# The wine files in the directory of what is typed so far, as DIR/BASE, and the directories
# there to go on into.
_winefile_sets() {
  local cur=$1 dir prefix f base
  if [[ $cur == */* ]]; then
    dir=${cur%/*}
    prefix=$dir/
    [[ -z $dir ]] && dir=/
  else
    dir=.
    prefix=
  fi
  local IFS=$'\n'
  for f in "$dir"/*.[Ww][Nn][Aa]; do
    [[ -f $f ]] || continue
    base=${f##*/}
    base=${base%.*}
    [[ $prefix$base == "$cur"* ]] && COMPREPLY+=("$prefix$base")
  done
  local d
  for d in $(compgen -d -- "$cur"); do COMPREPLY+=("$d/"); done
  compopt -o nospace 2>/dev/null
}

# Files (-f) or directories (-d) for what is typed, names with blanks kept whole.
_winefile_files() {
  local IFS=$'\n'
  COMPREPLY=($(compgen "$1" -- "$2"))
  compopt -o filenames 2>/dev/null
}

_winefile() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W "create import add export check rebuild backup restore info report list history drink undelete revert --help --version" -- "$cur"))
    return
  fi
  local command=${COMP_WORDS[1]} sub=
  [[ $command == report || $command == info ]] && ((COMP_CWORD > 2)) && sub=${COMP_WORDS[2]}

  # The value of an option that takes one.
  case $prev in
    --format)
      if [[ $command == export ]]; then COMPREPLY=($(compgen -W "csv json ndjson" -- "$cur"))
      else COMPREPLY=($(compgen -W "text csv json ndjson" -- "$cur")); fi
      return ;;
    --by) COMPREPLY=($(compgen -W "type country region vendor bin vintage" -- "$cur")); return ;;
    --sort) COMPREPLY=($(compgen -W "producer vintage drink-by value" -- "$cur")); return ;;
    --type) COMPREPLY=($(compgen -W "RED WHITE ROSE SPARKLING" -- "$cur")); return ;;
    --country)
      COMPREPLY=($(compgen -W "FRANCE USA AUSTRALIA ITALY SPAIN GERMANY PORTUGAL YUGOSLAVIA ROMANIA" -- "$cur"))
      return ;;
    --indexes) COMPREPLY=($(compgen -W "1,2,3,4" -- "$cur")); return ;;
    --from) COMPREPLY=($(compgen -W "cellartracker vivino" -- "$cur")); return ;;
    --encoding) COMPREPLY=($(compgen -W "cp1252 latin1 utf-8 utf-16" -- "$cur")); return ;;
    --date-order) COMPREPLY=($(compgen -W "dmy mdy" -- "$cur")); return ;;
    --notes|--problems) _winefile_files -f "$cur"; return ;;
    --ignore-column) return ;;
    --title|--subject|--year|--lines|--region|--producer|--vintage|--bin) return ;;
    --bottles|--date|--note|--to|--prune-before) return ;;
  esac
  if [[ $command == add && $prev == --* && $prev != --help ]]; then return; fi

  local options=
  case $command in
    create) options="--title --indexes --no-printer --no-auto-linefeed" ;;
    import) options="--from --notes --encoding --dry-run --keep-numbers --allow-duplicates --ignore-column --ignore-unknown-columns --date-order --decimal-comma --problems" ;;
    rebuild) options="--dry-run" ;;
    add) options=$_winefile_columns ;;
    export) options="--format" ;;
    backup|restore) options="--force" ;;
    info) [[ $sub == add ]] && options="--subject" ;;
    report)
      case $sub in
        ready) options="--year --format --print --lines --into-supplement" ;;
        value) options="--by --verbose --format --print --lines --into-supplement" ;;
        drunk) options="--year" ;;
      esac ;;
    list) options="--type --country --region --producer --vintage --ready --bin --sort --format --print --lines" ;;
    history) options="--format --prune-before" ;;
    drink) options="--bottles --date --note" ;;
    undelete) options="--dry-run" ;;
    revert) options="--to --dry-run" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
    return
  fi

  # The positional arguments so far, the one being typed not counted.
  local i word positional=0 first=2
  [[ $command == report || ($command == info && $sub == add) ]] && first=3
  if [[ $command == report && $COMP_CWORD == 2 ]]; then
    COMPREPLY=($(compgen -W "ready value drunk" -- "$cur"))
    return
  fi
  if [[ $command == info && $COMP_CWORD == 2 ]]; then
    COMPREPLY=($(compgen -W "add" -- "$cur"))
    _winefile_sets "$cur"
    return
  fi
  for ((i = first; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --title|--indexes|--format|--by|--sort|--type|--country|--region|--producer|--vintage|--bin|--year|--lines|--subject|\
      --from|--notes|--encoding|--ignore-column|--date-order|--problems|\
      --bottles|--date|--note|--to|--prune-before)
        ((i++)) ;;
      -*) [[ $command == add ]] && ((i++)) ;;
      *) ((positional++)) ;;
    esac
  done
  case $command:$positional in
    backup:1) _winefile_files -d "$cur" ;;
    import:1|export:1|info:1) _winefile_files -f "$cur" ;;
    restore:0|restore:1|*:0) _winefile_sets "$cur" ;;
  esac
}

complete -F _winefile winefile
