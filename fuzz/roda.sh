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
mkdir -p "$destino/achados"
falhas=0
for alvo in "${alvos[@]}"; do
    mkdir -p "$destino/corpus/$alvo"
    echo "fuzz: $alvo for ${segundos}s"
    if ! ASAN_OPTIONS=detect_leaks=1 "$destino/bin/fuzz_$alvo" -max_total_time="$segundos" \
            -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$destino/achados/$alvo-" \
            "$destino/corpus/$alvo" "$fonte/fuzz/corpus/$alvo" 2>"$destino/$alvo.log"; then
        tail -40 "$destino/$alvo.log" >&2
        falhas=$((falhas + 1))
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$destino/$alvo.log" | sed "s/^/fuzz: $alvo /"
done
[ "$falhas" -eq 0 ]
