#!/usr/bin/env bash
# Writes the kept seed corpus of fuzz/corpus: whole valid files, and damaged ones cut short just
# past their damage, since the readers stop there. Rerun after changing it and commit the files.
# Inputs that fuzzing found and that reach code the seeds do not, named found-*, are kept as they are.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p corpus
find corpus -maxdepth 1 -type f ! -name 'found-*' -delete

crlf=$'\r\n'
empty_record="\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"$crlf"
printf -v empty_aliases '""\r\n%.0s' {1..50}
free_slot="$empty_record$empty_aliases"

# Slots 1 to n free, n may be 0.
free_slots()
{
    local i
    for ((i = 0; i < $1; i++)); do printf '%s' "$free_slot"; done
}

# A new list: the two first colours and fifty free slots.
{
    printf '16777215,-2147483633\r\n'
    free_slots 50
} >corpus/new-list.lst

# Texts as people type them: commas, blanks, doubled quotes, Windows-1252 high bytes, a long text,
# a free slot with details, a name in slot 37, and surplus items after the last alias.
printf -v long_text 'Tall, dark hair; %.0smoves often between Leeds and York. ' {1..4}
{
    printf '255,0\r\n'
    printf '"Ann","Annie","5\x27 4""","120 lb","555-0100","ann@example.org","%s"," Leeds "\r\n' "$long_text"
    printf '"The ""Boss"""\r\n"Ren\xe9e"\r\n"\x80\x81\x9f\xff"\r\n'
    printf '""\r\n%.0s' {4..50}
    printf '"","kept","","","","","",""\r\n"kept alias"\r\n'
    printf '""\r\n%.0s' {2..50}
    free_slots 34
    printf '"Zo\xeb","","","","","",",",""\r\n'
    printf '""\r\n%.0s' {1..49}
    printf '"Zo\xeb"\r\n'
    free_slots 13
    printf '"surplus",1\r\n'
} >corpus/texts.lst

printf '16777215,-2147483633\r\n"Ann","","Tall, da' >corpus/cut-in-text.lst
printf '16777215,-2147483633\r\n"","","",""' >corpus/cut-after-item.lst
printf '16777215,-21474' >corpus/cut-in-number.lst
printf '2147483648,-2147483633\r\n%s' "$empty_record" >corpus/number-too-big.lst
printf '16777215,-2147483649\r\n%s' "$empty_record" >corpus/number-too-small.lst
printf '99999999999999999999999,0\r\n%s' "$empty_record" >corpus/number-long.lst
printf ',-2147483633\r\n%s' "$empty_record" >corpus/number-empty.lst
printf '"16777215",-2147483633\r\n%s' "$empty_record" >corpus/number-quoted.lst
printf '16777215,-2147483633\r\nAnn,"","","","","","",""\r\n' >corpus/text-unquoted.lst
printf '16777215,-2147483633\r\n"Ann" ,"",\t"",""\r\n' >corpus/blanks-around-items.lst
printf '16777215,-2147483633\n"Ann"\n""\r\n\r\n""\r\n' >corpus/line-ends.lst
printf '16777215,-2147483633\r\n"Ann,"","","",""\r\n' >corpus/quote-missing.lst

# For the item reader alone: its last eight bytes make items 3 and 4 numbers, the others texts.
printf '"a","b",1,-2,"c","d ""q"""\r\n\x0c\0\0\0\0\0\0\0' >corpus/items-mixed.dat
printf '""' >corpus/items-tiny.dat

printf '""\r\n%.0s' {1..100} >corpus/register-free.dat
{
    printf '"Friends"\r\n'
    printf '""\r\n%.0s' {2..100}
} >corpus/register-friends.dat
{
    printf '"Friends"\r\n" "\r\n"Caf\xe9 ""Noir"""\r\n"Friends"\r\n""\r\n"Work, old"\r\n'
    printf '""\r\n%.0s' {7..120}
} >corpus/register-used.dat
printf '""\r\n%.0s' {1..99} >corpus/register-short.dat
{
    printf '""\r\n%.0s' {1..99}
    printf '""'
} >corpus/register-no-line-end.dat
