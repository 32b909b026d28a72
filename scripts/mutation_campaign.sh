#!/usr/bin/env bash
# The mutation campaign: plants the faults of scripts/mutations.txt one at a time, into
# calc/src, the window's input rules (ui/src) or the command line (cli/src), builds the test
# programs of that part (the calculation's with the fuzz replays, the Qt tests of the boxes
# on the offscreen platform, or the command line's), runs their non-slow tests (stopping at
# the first failure) and restores the file. A fault the tests let through is a survivor:
# either it changes no result (its `harmless:` line says why) or the tests miss a case they
# should catch.
#
#   bash scripts/mutation_campaign.sh                 # every fault
#   bash scripts/mutation_campaign.sh 'runs-*' wn-margin-narrowed   # only these (shell patterns)
#   bash scripts/mutation_campaign.sh --check         # each fault's text found exactly once; no build
#   bash scripts/mutation_campaign.sh --list FILE ... # another list of faults
#
# Builds into build/mutation/build (benchmarks off, the window only for its faults, -j2,
# under nice). Each test may take
# at most CORVANE_MUTATION_TIMEOUT seconds (60), or three times the slowest test without
# faults where that is longer: a fault that makes an input hang is caught by the timeout. For
# every survivor but the window's the command-line program built with the fault is kept as
# build/mutation/survivors/FAULT/corvane-calc-cli, and the inputs of
# scripts/mutation_inputs.pl run through it and through the one built without faults; the
# first line whose results differ is printed (the fault changes a result: the tests have a
# gap) or the number of lines that agree. The results go to build/mutation/campaign.txt.
#
# The faults go into a copy of the sources, build/mutation/tree (files that differ from the
# checkout are copied again at each start), never into the checkout itself, so that the
# checkout can be edited and built while a campaign runs. There the file is restored after
# each fault, also on errors, Ctrl-C and `kill -TERM`.
# The whole script is one block, read before it runs: editing it meanwhile changes nothing.
{
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

list=scripts/mutations.txt
check_only=0
patterns=()
while [ $# -gt 0 ]; do
    case "$1" in
    --check) check_only=1 ;;
    --list) list=$2; shift ;;
    -h | --help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) patterns+=("$1") ;;
    esac
    shift
done

# 1. The list: blocks of `key: value` lines.
names=() files=() finds=() replaces=() breaks=() harmless=() open=()
add_fault() {
    [ -n "${f_name:-}" ] || return 0
    if [ -z "${f_file:-}" ] || [ -z "${f_find:-}" ] || [ -z "${f_breaks:-}" ]; then
        echo "$list: fault $f_name lacks file, find or breaks" >&2
        exit 2
    fi
    names+=("$f_name") files+=("$f_file") finds+=("$f_find") replaces+=("${f_replace:-}")
    breaks+=("$f_breaks") harmless+=("${f_harmless:-}") open+=("${f_open:-}")
    f_name= f_file= f_find= f_replace= f_breaks= f_harmless= f_open=
}
f_name=
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
    '#'*) continue ;;
    '') add_fault; continue ;;
    esac
    key=${line%%:*}
    value=${line#*:}
    value=${value# }
    case "$key" in
    fault) add_fault; f_name=$value ;;
    file) f_file=$value ;;
    find) f_find=$value ;;
    replace) f_replace=$value ;;
    breaks) f_breaks=$value ;;
    harmless) f_harmless=$value ;;
    open) f_open=$value ;;
    *) echo "$list: unknown key in: $line" >&2; exit 2 ;;
    esac
done <"$list"
add_fault

selected=()
for i in "${!names[@]}"; do
    if [ ${#patterns[@]} -eq 0 ]; then
        selected+=("$i")
        continue
    fi
    for p in "${patterns[@]}"; do
        # shellcheck disable=SC2053
        if [[ ${names[$i]} == $p ]]; then
            selected+=("$i")
            break
        fi
    done
done
if [ ${#selected[@]} -eq 0 ]; then
    echo "no fault matches ${patterns[*]}" >&2
    exit 2
fi

# How often the fault's text occurs in its file (`\n` is a line break).
occurrences() {
    FIND=$2 perl -0777 -ne '
        (my $f = $ENV{FIND}) =~ s/\\n/\n/g;
        my $n = () = /\Q$f\E/g; print $n' "$1"
}

# 2. Every text found exactly once, names unique.
bad=0
declare -A seen=()
for i in "${!names[@]}"; do
    if [ -n "${seen[${names[$i]}]:-}" ]; then
        echo "duplicate fault name ${names[$i]}" >&2
        bad=1
    fi
    seen[${names[$i]}]=1
    if [ ! -f "${files[$i]}" ]; then
        echo "${names[$i]}: no file ${files[$i]}" >&2
        bad=1
        continue
    fi
    n=$(occurrences "${files[$i]}" "${finds[$i]}")
    if [ "$n" != 1 ]; then
        echo "${names[$i]}: found $n times in ${files[$i]}: ${finds[$i]}" >&2
        bad=1
    fi
done
if [ $check_only = 1 ]; then
    [ $bad = 0 ] && echo "${#names[@]} faults, each found exactly once"
    exit $bad
fi
[ $bad = 0 ] || exit 1

campaign=build/mutation
tree=$campaign/tree
build=$campaign/build
timeout=${CORVANE_MUTATION_TIMEOUT:-60}
calc_targets=(calc_tests calc_drawdown_test calc_payment_years_test calc_differential_test
    calc_extended_test calc_schedule_test calc_horizon_rate_test fuzz_read_integer
    fuzz_read_single fuzz_write_numbers fuzz_break_even fuzz_extended_backends corvane-calc-cli)
# The tests of those programs: the calculation's and their fuzz replays, not the command
# line's (the command-line program is kept only for the comparison of survivors), nor the
# replay of the boxes' fuzz target, which is there only when the window is built too (for
# the window's faults) and is not among these programs.
calc_tests_regex='^(BreakEven|InputRewrite|ReadNumber|WriteNumber|Differential|Drawdown|PaymentYears|ExtendedBackends|WideArithmetic|Schedule|Chart|HorizonRate|InternalRate|ReturnTables|ReturnTexts)\.|^fuzz_(read_integer|read_single|write_numbers|break_even|extended_backends)_'
# The window's faults: the Qt tests of the boxes, their rules and the window that holds
# them (offscreen; not the end-to-end runs, which need a display). The command line's: its
# unit tests and the runs of the program.
ui_targets=(ui_input_rules_test ui_text_window_test ui_windowed_text_test ui_text_runs_test
    ui_edit_box_test ui_main_window_test)
ui_tests_regex='^ui_(input_rules|text_window|windowed_text|text_runs|edit_box|main_window)_test$'
cli_targets=(cli_tests corvane-calc-cli)
cli_tests_regex='^Cli[A-Za-z]+\.|^cli_program_'
suite_of() { case "$1" in ui/*) echo ui ;; cli/*) echo cli ;; *) echo calc ;; esac; }
suites=()
for i in "${selected[@]}"; do
    s=$(suite_of "${files[$i]}")
    [[ " ${suites[*]} " == *" $s "* ]] || suites+=("$s")
done
ui=OFF
[[ " ${suites[*]} " == *" ui "* ]] && ui=ON

planted=
backup=$root/$campaign/original
restore() {
    if [ -n "$planted" ]; then
        cat "$backup" >"$tree/$planted"  # a new time: the next build compiles it again
        echo "restored $planted"
        planted=
    fi
}
trap 'restore' EXIT
trap 'restore; exit 130' INT TERM

# The copy: every file that differs from the checkout's is copied again.
mkdir -p "$tree" "$build"
echo "== copying the sources to $tree =="
while IFS= read -r f; do
    if ! cmp -s "$f" "$tree/$f"; then
        mkdir -p "$tree/$(dirname "$f")"
        cp "$f" "$tree/$f"
    fi
done < <(find CMakeLists.txt calc cli fuzz cmake packaging web/wasm ui web/tests/typed_characters.json -type f)
echo "== configuring $build =="
nice cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_UI=$ui \
    -DCORVANE_BUILD_BENCH=OFF >"$build/configure.log"

# Both for the part of the fault being planted: $suite.
build_targets() {
    local -n suite_targets=${suite}_targets
    nice cmake --build "$build" -j2 --target "${suite_targets[@]}" >"$build/build.log" 2>&1
}
run_tests() {
    local -n suite_tests_regex=${suite}_tests_regex
    local output=()
    [ "$suite" = ui ] && output=(--output-on-failure)  # which Qt test function failed
    nice ctest --test-dir "$build" -R "$suite_tests_regex" -LE slow -j2 --stop-on-failure \
        "${output[@]}" --timeout "${1:-$timeout}" >"$build/test.log" 2>&1
}
# The first test that did not pass, from the log.
first_failure() {
    {
        grep -E '\*\*\*(Failed|Timeout)|\(Failed\)|\(Timeout\)|Exception' "$build/test.log" |
            head -1 | sed -E 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: //; s/ \.{3,}.*\*\*\*/: /; s/ +/ /g' || true
        # A Qt test program: its function and row.
        grep -m1 -E '^FAIL! +: ' "$build/test.log" | sed -E 's/^FAIL! +: /at /' | cut -c1-160 || true
    } | tr '\n' ' ' | sed 's/ *$//'
}

echo "== without faults =="
slowest=0
for suite in "${suites[@]}"; do
    build_targets || { echo "the build without faults fails: $build/build.log" >&2; exit 1; }
    run_tests 3600 || { echo "the tests fail without faults: $build/test.log" >&2; exit 1; }
    # On a busy machine the tests take longer: at least three times the slowest test
    # without faults.
    s=$(grep -oE 'Passed +[0-9]+' "$build/test.log" | grep -oE '[0-9]+$' | sort -n | tail -1)
    slowest=$((${s:-0} > slowest ? s : slowest))
done
timeout=$((3 * slowest > timeout ? 3 * slowest : timeout))
echo "per-test timeout ${timeout}s"
mkdir -p "$campaign/survivors"
inputs=$campaign/inputs.tsv
if [[ " ${suites[*]} " != " ui " ]]; then
    cp "$build/cli/corvane-calc-cli" "$campaign/landed-cli"
    perl scripts/mutation_inputs.pl 100000 >"$inputs"
    nice "$campaign/landed-cli" --no-rewrite "$inputs" >"$campaign/landed.out"
fi

report=$campaign/campaign.txt
{ echo "# $(date -u '+%Y-%m-%d %H:%M UTC'), $(git rev-parse --short HEAD 2>/dev/null || echo '?'), ${#selected[@]} faults"; } >"$report"
caught=0 survived=0 unbuilt=0 changing=0 unexplained=0
start=$(date +%s)
for i in "${selected[@]}"; do
    name=${names[$i]} file=${files[$i]}
    suite=$(suite_of "$file")
    cp "$tree/$file" "$backup"
    planted=$file
    FIND=${finds[$i]} REPL=${replaces[$i]} perl -0777 -pi -e '
        (my $f = $ENV{FIND}) =~ s/\\n/\n/g; (my $r = $ENV{REPL}) =~ s/\\n/\n/g;
        s/\Q$f\E/$r/' "$tree/$file"
    t0=$(date +%s)
    if ! build_targets; then
        verdict="not built"
        unbuilt=$((unbuilt + 1))
    elif run_tests; then
        verdict="SURVIVED"
        survived=$((survived + 1))
        keep=$campaign/survivors/$name
        mkdir -p "$keep"
        status=0 line= detail= compared=
        # The command-line program holds none of the window's code: nothing to compare.
        if [ "$suite" != ui ]; then
            cp "$build/cli/corvane-calc-cli" "$keep/"
            # Does some input tell it apart from the build without faults?
            nice timeout 300 "$keep/corvane-calc-cli" --no-rewrite "$inputs" >"$keep/mutated.out" 2>/dev/null || status=$?
            line=$(cmp "$campaign/landed.out" "$keep/mutated.out" 2>/dev/null | grep -o 'line [0-9]*' | grep -o '[0-9]*' || true)
            compared="no difference on $(wc -l <"$inputs") inputs; "
            if [ $status = 124 ] && { [ -z "$line" ] || cmp "$campaign/landed.out" "$keep/mutated.out" 2>&1 | grep -q EOF; }; then
                changing=$((changing + 1))
                detail="the inputs took over 300 s (a slowdown or a hang; without the fault: seconds);"
                detail+=" the $(wc -l <"$keep/mutated.out") lines answered agree"
            elif [ -n "$line" ] || ! cmp -s "$campaign/landed.out" "$keep/mutated.out"; then
                changing=$((changing + 1))
                line=${line:-$(($(wc -l <"$keep/mutated.out") + 1))}
                detail="changes a result: input line $line: $(sed -n "${line}p" "$inputs" | tr '\t' ' ')"
                detail+=" | $(sed -n "${line}p" "$campaign/landed.out" | cut -f2,3) -> $(sed -n "${line}p" "$keep/mutated.out" | cut -f2,3)"
            fi
        fi
        if [ -n "$detail" ]; then
            :
        elif [ -n "${harmless[$i]}" ]; then
            detail="${compared}harmless: ${harmless[$i]}"
        elif [ -n "${open[$i]}" ]; then
            detail="${compared}not shown harmless: ${open[$i]}"
        else
            detail="${compared}NOT listed as harmless"
            unexplained=$((unexplained + 1))
        fi
        verdict+=" ($detail)"
    else
        verdict="caught by $(first_failure)"
        caught=$((caught + 1))
    fi
    restore
    line="$name [$file] $((($(date +%s) - t0)))s: $verdict"
    echo "$line"
    echo "$line" >>"$report"
done
build_targets || true  # leave the build as the sources are

summary="planted ${#selected[@]}, caught $caught, survived $survived ($changing changing a result on the inputs, $unexplained not listed as harmless), not built $unbuilt; $((($(date +%s) - start) / 60)) min"
echo "== $summary =="
echo "# $summary" >>"$report"
echo "(kept in $report)"
[ $survived -eq 0 ] || { [ $changing -eq 0 ] && [ $unexplained -eq 0 ]; }
exit
}
