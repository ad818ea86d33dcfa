#!/bin/sh
# udt at paths that hold something other than a regular file, end to end:
#   - every command that writes a file refuses a FIFO, a folder, a dangling
#     link and a link to a FIFO at its output path, leaves it as it was and
#     writes nothing, and writes through a link to a regular file, keeping
#     the link and the file's permissions;
#   - udt build removes the companion file of an earlier build when the new
#     source has no sequences or texts, so that the engine no longer reads it,
#     and refuses to build beside a link or another file at that path;
#   - udt dump, and udt convert explaining a failed start, refuse a FIFO and a
#     device, and judge a sparse file of 3 or 4 GiB from its head and size,
#     within a memory limit far below the file's size and a time limit.
#
#   non_regular_paths.sh UDT FIXTURES WORK [sanitized]
# With "sanitized" (a build under AddressSanitizer, which reserves far more
# address space than any limit would allow) only the time limit applies.
set -u
udt=$1
fixtures=$2
work=$3
sanitized=${4:-}

rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# run EXPECTED_STATUS ARGS...: runs udt under the limits; its output is in
# out and err.
run() {
    expected=$1
    shift
    (
        [ -n "$sanitized" ] || ulimit -v 524288
        exec timeout 30 "$udt" "$@"
    ) </dev/null >out 2>err
    status=$?
    if [ "$status" != "$expected" ]; then
        fail "udt $*: exit status $status, expected $expected; stderr: $(cat err)"
        return 1
    fi
    return 0
}

# expect FILE REGEX WHAT: FILE (out or err) matches the extended regex.
expect() {
    grep -Eq -- "$2" "$1" || fail "$3: $1 does not match '$2': $(cat "$1")"
}

# The kind of what stands at a path, links not followed.
kind_of() {
    if [ -L "$1" ]; then
        echo "link to $(readlink "$1")"
    elif [ -p "$1" ]; then
        echo fifo
    elif [ -d "$1" ]; then
        echo folder
    elif [ -f "$1" ]; then
        echo "file $(od -An -c "$1" | tr -d ' \n' | head -c 40)"
    elif [ -e "$1" ]; then
        echo other
    else
        echo missing
    fi
}

listing() {
    ls -A "$1" | tr '\n' ' '
}

udt_build() {
    "$udt" build --quiet "$@" >/dev/null 2>&1 || fail "udt build $*"
}

# A data file of the fixture, and the companion fixture built once.
mkdir data
udt_build "$fixtures/Chr01033.txt" -o data/Chr01033.udt

# ---- A: every writer, at each kind of path it must refuse ----------------------
# Each command: the name of the file it writes in the folder d, then its
# arguments.
commands='Chr01033.udt|build %f/Chr01033.txt -o d/Chr01033.udt
Seq01033.udt|build %f/Seq_source.txt -o d/Chr01033.udt
named.udt|build %f/Seq_source.txt -o d/other.udt --companion d/named.udt
udt01031.ini|prompt --lib-dir d --lang 1031 x
udt_replace.ini|replace --lib-dir d --set a b
out.txt|dump data/Chr01033.udt -o d/out.txt'

make_kind() {
    case $1 in
        fifo) mkfifo "$2" ;;
        folder) mkdir "$2" ;;
        dangling) ln -s missing.udt "$2" ;;
        fifo_link)
            mkfifo d/fifo
            ln -s fifo "$2"
            ;;
    esac
}

while IFS='|' read -r name arguments; do
    arguments=$(echo "$arguments" | sed "s|%f|$fixtures|g")
    for kind in fifo folder dangling fifo_link; do
        rm -rf d
        mkdir d
        make_kind "$kind" "d/$name"
        before_kind=$(kind_of "d/$name")
        before_listing=$(listing d)
        # shellcheck disable=SC2086
        run 1 $arguments || continue
        case $kind in
            dangling) expect err "d/$name: a link to .*missing\.udt, which does not exist" "$kind at $name" ;;
            fifo_link) expect err "d/$name: a link to .*fifo, which is not a regular file \(a FIFO\)" "$kind at $name" ;;
            fifo) expect err "d/$name: not a regular file \(a FIFO\); give the path of a file to write" "$kind at $name" ;;
            folder) expect err "d/$name: not a regular file \(a folder\); give the path of a file to write" "$kind at $name" ;;
        esac
        [ "$(kind_of "d/$name")" = "$before_kind" ] ||
            fail "udt $arguments: d/$name is now $(kind_of "d/$name"), was $before_kind"
        [ "$(listing d)" = "$before_listing" ] ||
            fail "udt $arguments: d holds $(listing d), held $before_listing"
    done
done <<END
$commands
END

# A link to a regular file is followed: the file it leads to is replaced,
# with its permissions, and the link stays.
while IFS='|' read -r name arguments; do
    arguments=$(echo "$arguments" | sed "s|%f|$fixtures|g")
    rm -rf d real
    mkdir d real
    echo old >"real/$name"
    chmod 640 "real/$name"
    ln -s ../real/"$name" "d/$name"
    # shellcheck disable=SC2086
    run 0 $arguments || continue
    [ "$(kind_of "d/$name")" = "link to ../real/$name" ] ||
        fail "udt $arguments: d/$name is now $(kind_of "d/$name"), not the link"
    grep -q '^old$' "real/$name" && fail "udt $arguments: real/$name was not written"
    [ "$(stat -c %a "real/$name")" = 640 ] ||
        fail "udt $arguments: real/$name has mode $(stat -c %a "real/$name"), not 640"
    [ "$(listing real)" = "$name " ] || fail "udt $arguments: real holds $(listing real)"
done <<END
$commands
END

# ---- B: the companion file of an earlier build --------------------------------
sequence='👍🏽'
rm -rf b
mkdir b
udt_build "$fixtures/Seq_source.txt" -o b/Chr01033.udt
run 0 convert --data b --mode 4 --code-points "$sequence" &&
    expect out "thumbs up: medium skin tone" "the engine reading the companion file"
run 0 build "$fixtures/Chr01033.txt" -o b/Chr01033.udt &&
    expect out "^b/Seq01033\.udt: removed the companion file of an earlier build" \
        "the report of the removal"
[ -e b/Seq01033.udt ] && fail "udt build left the companion file of an earlier build"
run 0 convert --data b --mode 4 --code-points "$sequence" &&
    grep -q "thumbs up" out && fail "the engine still reads sequences after a build without them"
# --quiet removes it without a word; --companion names the file to remove.
udt_build "$fixtures/Seq_source.txt" -o b/Chr01033.udt
run 0 build --quiet "$fixtures/Chr01033.txt" -o b/Chr01033.udt &&
    [ ! -s out ] || fail "udt build --quiet printed $(cat out)"
[ -e b/Seq01033.udt ] && fail "udt build --quiet left the companion file of an earlier build"
udt_build "$fixtures/Seq_source.txt" -o b/other.udt --companion b/named.udt
run 0 build "$fixtures/Chr01033.txt" -o b/other.udt --companion b/named.udt &&
    expect out "^b/named\.udt: removed" "the removal of the named companion file"
[ -e b/named.udt ] && fail "udt build left the named companion file"
# Anything but a regular file at the companion path is refused before the
# data file is written: the engine would read it beside the new data file.
udt_build "$fixtures/Seq_source.txt" -o b/Chr01033.udt
mkdir b/kept
mv b/Seq01033.udt b/kept/Seq01033.udt
cp b/kept/Seq01033.udt b/kept/Seq01033.before
cp b/Chr01033.udt b/kept/Chr01033.before
ln -s kept/Seq01033.udt b/Seq01033.udt
run 1 build "$fixtures/Chr01033.txt" -o b/Chr01033.udt &&
    expect err "b/Seq01033\.udt: not a regular file \(a link\) at the companion path" \
        "a link at the companion path"
[ -L b/Seq01033.udt ] || fail "udt build removed the link at the companion path"
cmp -s b/kept/Seq01033.udt b/kept/Seq01033.before && cmp -s b/Chr01033.udt b/kept/Chr01033.before ||
    fail "udt build changed the data file or the companion file the link leads to"
# A regular file that is no companion file is not removed either.
echo notes >b/notes.txt
run 1 build "$fixtures/Chr01033.txt" -o b/other.udt --companion b/notes.txt &&
    expect err "b/notes\.txt: not a companion file, yet at the companion path" \
        "another file at the companion path"
grep -q '^notes$' b/notes.txt || fail "udt build removed b/notes.txt, which is no companion file"
# The data file itself at the companion path is refused before anything is written.
run 2 build "$fixtures/Chr01033.txt" -o b/same.udt --companion b/same.udt &&
    expect err "--companion names the data file itself" "the companion path of the data file"
[ -e b/same.udt ] && fail "udt build wrote b/same.udt although it refused"

# ---- C: reading data files whole ----------------------------------------------
rm -rf c
mkdir c
mkfifo c/fifo
cp data/Chr01033.udt c/good_head.udt
truncate -s 3G c/good_head.udt
truncate -s 4G c/four.udt
run 1 dump c/fifo && expect err "c/fifo: not a regular file \(a FIFO\)" "dump of a FIFO"
run 1 dump /dev/zero && expect err "/dev/zero: not a regular file \(a character device\)" "dump of /dev/zero"
run 1 dump /dev/null && expect err "/dev/null: not a regular file \(a character device\)" "dump of /dev/null"
run 1 dump c/four.udt &&
    expect err "c/four\.udt: 4294967296 bytes, more than any data file holds \(4294967295\)" "dump of 4 GiB"
# A size that disagrees with the head is reported from the head.
run 1 dump c/good_head.udt &&
    expect out "size +FAILED  3221225472 bytes, expected [0-9]+ \(content length" "dump of 3 GiB"
# udt convert explains a failed start from the file, within the same limits.
for file in fifo four.udt; do
    rm -rf c/data
    mkdir c/data
    mv "c/$file" c/data/Chr01033.udt
    run 1 convert --data c/data x &&
        expect err "Chr01033\.udt: cannot start the library: Init answered 3" "convert with $file"
    mv c/data/Chr01033.udt "c/$file"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all special paths handled"
