#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs each in turn.
#   fuzz/roda.sh BUILD_DIR SECONDS_PER_TARGET [TARGET...]
# New inputs go to BUILD_DIR/corpus/<target>; the committed corpus in fuzz/corpus is only read.
# A crash leaves its input in BUILD_DIR/achados and fails the run. Exit code 77: no clang or no
# libFuzzer runtime here, so nothing was run.
set -euo pipefail
fonte="$(cd "$(dirname "$0")/.." && pwd)"
destino="${1:?build folder}"
segundos="${2:-60}"
shift 2 || true

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found; skipped" >&2
    exit 77
fi
teste="$(mktemp -d)"
trap 'rm -rf "$teste"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' >"$teste/t.cpp"
if ! clang++ -fsanitize=fuzzer "$teste/t.cpp" -o "$teste/t" >/dev/null 2>&1; then
    echo "fuzz: clang has no libFuzzer runtime here; skipped" >&2
    exit 77
fi

cmake -S "$fonte" -B "$destino" -DCMAKE_BUILD_TYPE=Debug -DVELCA_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$destino" --target fuzz_todos -j"$(nproc 2>/dev/null || echo 2)"

alvos=("$@")
if [ ${#alvos[@]} -eq 0 ]; then
    for d in "$fonte"/fuzz/corpus/*/; do alvos+=("$(basename "$d")"); done
fi
# AddressSanitizer settings for fuzzing; the caller's own ASAN_OPTIONS come last and win. Every
# access is checked as in any sanitizer build; what changes is the cost of each allocation, which
# is most of the cost of an input here (a Qt string or list per token, Qt objects per input):
#  - malloc_context_size=2: the stack kept with each allocation, for reports, stops at two frames.
#    Qt is built without frame pointers, so the frames past the first one inside Qt are stray
#    stack words, and every such stack was kept for ever: the slower targets spent a third of
#    their time storing them and grew by hundreds of MB. A finding is replayed with the full
#    stacks by its corpus test (fuzz_replay_*) or by running the target on it.
#  - quarantine_size_mb=64 (256 by default): freed memory still waits for 64 MB of later frees
#    before reuse, a hundred times what a long input of the dispatchers frees, so a use after
#    free within an input, or in the next ones, is still caught; cycling through 256 MB of cold
#    memory cost page faults on every input.
export ASAN_OPTIONS="detect_leaks=1:malloc_context_size=2:quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# The longest input libFuzzer makes, per target. The tokenizer and the framing have no rule that
# depends on length but the 64 KiB bound, which no input of libFuzzer's default 4 KiB reaches
# either (tests cover it): their properties hold token by token and cut by cut, so a long input
# finds nothing a short one does not, and costs ten times as much. 600 bytes keep the longest
# committed seed (every command in one text) whole. The dispatchers keep the default: a whole
# hand needs about 1 KiB.
maximo() {
    case "$1" in
        token | enquadramento) echo 600 ;;
        *) echo 0 ;;
    esac
}

mkdir -p "$destino/achados"
falhas=0
for alvo in "${alvos[@]}"; do
    mkdir -p "$destino/corpus/$alvo"
    echo "fuzz: $alvo for ${segundos}s"
    if ! "$destino/bin/fuzz_$alvo" -max_total_time="$segundos" -max_len="$(maximo "$alvo")" \
            -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$destino/achados/$alvo-" \
            "$destino/corpus/$alvo" "$fonte/fuzz/corpus/$alvo" 2>"$destino/$alvo.log"; then
        tail -40 "$destino/$alvo.log" >&2
        falhas=$((falhas + 1))
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$destino/$alvo.log" | sed "s/^/fuzz: $alvo /"
done
[ "$falhas" -eq 0 ]
