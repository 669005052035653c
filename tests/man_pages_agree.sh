#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The English and the Italian manual page, as configured, name the same
# failure numbers, the same exit statuses with the same options beside them,
# and the same options in their synopsis and option list, so that a number,
# a status or an option added to one page and not to the other shows here.
#   tests/man_pages_agree.sh build/man/korap.1 build/man/it/korap.1
set -euo pipefail
english=$1 italian=$2
failed=0

# The lines of one section, from its heading to the next.
section() {  # page, heading as written after .SH
  awk -v h="$2" '/^\.SH / { on = ($0 == ".SH " h) ; next } on' "$1"
}
options() { grep -oE '\\-\\-[a-z]+|(^|[ "])\\-[A-Za-z]( |$)' | tr -d ' "' | sort -u; }
# The statuses of the exit status list: the tag under each .TP.
statusTags() { awk 'prev ~ /^\.TP/ { print } { prev = $0 }'; }
# Every status a page gives in its text: "status 129", "stato 129".
statusesInText() { grep -oE '(status|stato) [0-9]+' "$1" | grep -oE '[0-9]+' | sort -un; }

same() {  # what, English list, Italian list
  if [ "$2" != "$3" ]; then
    echo "the pages differ in $1:"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^</  English:/; s/^>/  Italian:/' | grep -v '^---\|^[0-9]'
    failed=1
  fi
}

same "failure numbers" "$(grep -oE '\b[FM]6[0-9]{3}\b' "$english" | sort -u)" \
  "$(grep -oE '\b[FM]6[0-9]{3}\b' "$italian" | sort -u)"
same "the exit statuses listed" "$(section "$english" '"EXIT STATUS"' | statusTags)" \
  "$(section "$italian" "\"STATO D'USCITA\"" | statusTags)"
same "the options named with the exit statuses" "$(section "$english" '"EXIT STATUS"' | options)" \
  "$(section "$italian" "\"STATO D'USCITA\"" | options)"
same "the statuses given in the text" "$(statusesInText "$english")" "$(statusesInText "$italian")"
same "the synopsis" "$(section "$english" SYNOPSIS | options)" "$(section "$italian" SINTASSI | options)"
same "the options" "$(section "$english" OPTIONS | options)" "$(section "$italian" OPZIONI | options)"
for what in SYNOPSIS OPTIONS '"EXIT STATUS"'; do
  [ -n "$(section "$english" "$what")" ] || { echo "$english: no section $what"; failed=1; }
done

[ $failed = 0 ] && echo "the English and the Italian page name the same failure numbers, statuses and options"
exit $failed
