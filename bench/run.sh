#!/usr/bin/env bash
# Benchmark: converts blocks of 50^3, 100^3 and a shuffled 100^3 hexahedra and
# reports time, memory and the time of each stage, next to the time that VTK's
# own legacy reader takes merely to read the 100^3 file, and the ratios between
# these times.
#
#   bash bench/run.sh [scratch directory]     (default /tmp/brindlecast-bench)
#
# ROUNDS (default 3) sets how many times each mesh is converted; the figures
# are those of the median round.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
scratch=${1:-/tmp/brindlecast-bench}
rounds=${ROUNDS:-3}
# Debian's python, whatever else is first on PATH: python3-vtk9 installs for it.
python=/usr/bin/python3

# --- tools -------------------------------------------------------------------
bash tools/install_missing.sh time python3-vtk9 > /dev/null

mkdir -p "$scratch"
echo "Building (Release) ..."
if ! bash tools/setup.sh > "$scratch/build.log" 2>&1; then
  tail -n 30 "$scratch/build.log" >&2
  exit 1
fi
converter=$repo/build/brindlecast
generator=$repo/build/bench/generate_block

# --- meshes ------------------------------------------------------------------
work=$scratch/runs
rm -rf "$work"
mkdir -p "$work"

names=(block50 block100 block100s)
declare -A label=([block50]="50^3" [block100]="100^3" [block100s]="100^3 shuffled")
declare -A hexes=([block50]=125000 [block100]=1000000 [block100s]=1000000)
echo "Generating meshes into $scratch ..."
"$generator" 50 50 50 "$scratch/block50.vtk"
"$generator" 100 100 100 "$scratch/block100.vtk"
"$generator" 100 100 100 --shuffle 1 "$scratch/block100s.vtk"

# Prefixes each line of standard input with the time it arrived, and ends with
# the time the stream closed (the converter has exited by then).
stamp() {
  printf '%s\tstart\n' "$1"
  local line
  while IFS= read -r line; do printf '%s\t%s\n' "$EPOCHREALTIME" "$line"; done
  printf '%s\tend\n' "$EPOCHREALTIME"
}

# convert NAME ROUND: leaves NAME.ROUND.stamps and NAME.ROUND.time in $work.
convert() {
  local base=$work/$1.$2
  sync
  local start=$EPOCHREALTIME
  /usr/bin/time -v -o "$base.time" "$converter" -i "$scratch/$1.vtk" | stamp "$start" > "$base.stamps"
  local status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "conversion of $1.vtk failed (exit $status):" >&2
    cat "$base.stamps" "$base.time" >&2
    exit 1
  fi
}

# Seconds from start to end in a stamps file, and the stages between the
# progress lines that the converter flushes as each stage begins.
stage_times() {
  awk -F'\t' '
    $2 == "start" { t0 = $1 }
    $2 == "end" { t_end = $1 }
    $2 ~ /^Reading the input is done!/ && !r { r = $1 }
    $2 ~ /^---------1\./ && !f1 { f1 = $1 }
    $2 ~ /^---------2\./ && !f2 { f2 = $1 }
    $2 ~ /^---------3\./ && !f3 { f3 = $1 }
    $2 ~ /^\*\*\*\*Writing/ && !w { w = $1 }
    $2 ~ /^Done generating/ && !d { d = $1 }
    END {
      if (!(r && f1 && f2 && f3 && w && d)) { print "missing progress lines" > "/dev/stderr"; exit 1 }
      printf "%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n",
        t_end - t0, r - t0, f1 - r, f2 - f1, f3 - f2, w - f3, d - w, t_end - d
    }' "$1"
}

peak_rss_kb() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }

# Reads the 100^3 file with VTK's legacy reader: seconds of Update() alone,
# then of the whole python process (start-up and "import vtk" included).
read_with_vtk() {
  sync
  local start=$EPOCHREALTIME read
  read=$("$python" -c "
import sys, time, vtk
reader = vtk.vtkUnstructuredGridReader()
reader.SetFileName(sys.argv[1])
began = time.perf_counter()
reader.Update()
elapsed = time.perf_counter() - began
assert reader.GetOutput().GetNumberOfCells() == 1000000
print(f'{elapsed:.3f}')" "$scratch/block100.vtk")
  echo "$read $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')"
}

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# --- runs: each round converts every mesh, the VTK reader alternating --------
declare -A walls
reader_reads="" reader_processes="" sums=""
for ((round = 1; round <= rounds; round++)); do
  echo "Round $round of $rounds ..."
  for name in "${names[@]}"; do
    convert "$name" "$round"
    walls[$name]+="$(stage_times "$work/$name.$round.stamps" | cut -d' ' -f1) "
    if [ "$name" = block100 ]; then
      reading=$(read_with_vtk)
      read -r vtk_read vtk_process <<< "$reading"
      reader_reads+="$vtk_read " reader_processes+="$vtk_process "
    fi
  done
  sums+="$(sha256sum "$scratch/block50.vtk_to_BEXT.k" | cut -d' ' -f1) "
done

# The round whose wall time is the median supplies every figure of a mesh.
declare -A median_round
for name in "${names[@]}"; do
  m=$(echo "${walls[$name]}" | median)
  round=1
  for w in ${walls[$name]}; do
    [ "$w" = "$m" ] && break
    round=$((round + 1))
  done
  median_round[$name]=$round
done

# --- report ------------------------------------------------------------------
echo
echo "Brindlecast benchmark — $(nproc) cores, $rounds rounds, median round shown"
printf '%-26s' ""
for name in "${names[@]}"; do printf '%22s' "${label[$name]}"; done
echo
row() { printf '%-26s' "$1"; shift; for v in "$@"; do printf '%22s' "$v"; done; echo; }

declare -A wall rss
cells=() inputs=() wall_row=() rounds_row=() rate=() rss_row=() per_hex=() outputs=()
stage_rows=("" "" "" "" "" "" "")
for name in "${names[@]}"; do
  base=$work/$name.${median_round[$name]}
  read -r -a times <<< "$(stage_times "$base.stamps")"
  wall[$name]=${times[0]}
  rss[$name]=$(peak_rss_kb "$base.time")
  cells+=("${hexes[$name]}")
  inputs+=("$(stat -c %s "$scratch/$name.vtk")")
  wall_row+=("${wall[$name]}")
  rounds_row+=("$(echo ${walls[$name]} | tr ' ' '/')")
  rate+=("$(awk -v h="${hexes[$name]}" -v t="${wall[$name]}" 'BEGIN { printf "%.0f", h / t }')")
  rss_row+=("$(awk -v k="${rss[$name]}" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }')")
  per_hex+=("$(awk -v k="${rss[$name]}" -v h="${hexes[$name]}" 'BEGIN { printf "%.0f", k * 1024 / h }')")
  outputs+=("$(stat -c %s "$scratch/$name.vtk_to_BEXT.k")")
  for i in 0 1 2 3 4 5 6; do stage_rows[i]+="${times[i + 1]} "; done
done
row "hexahedra" "${cells[@]}"
row "input size (bytes)" "${inputs[@]}"
row "wall time (s)" "${wall_row[@]}"
row "  each round (s)" "${rounds_row[@]}"
row "hexahedra per second" "${rate[@]}"
row "peak RSS (MB)" "${rss_row[@]}"
row "peak bytes per hexahedron" "${per_hex[@]}"
row "output size (bytes)" "${outputs[@]}"
stage_names=("reading" "connectivity" "functions" "IEN" "Bezier" "writing" "teardown and exit")
for i in "${!stage_names[@]}"; do
  read -r -a values <<< "${stage_rows[i]}"
  row "  ${stage_names[i]} (s)" "${values[@]}"
done

reader_read=$(echo "$reader_reads" | median)
reader_process=$(echo "$reader_processes" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo
echo "VTK legacy reader on 100^3 (python3-vtk9): Update() ${reader_read} s, whole process ${reader_process} s (median; rounds: ${reader_reads% })"
echo
echo "Ratios of wall times on 100^3"
printf '  %-40s %8s\n' \
  "converter / VTK reader's Update()" "$(ratio "${wall[block100]}" "$reader_read")" \
  "converter / whole VTK reader process" "$(ratio "${wall[block100]}" "$reader_process")" \
  "100^3 / 50^3" "$(ratio "${wall[block100]}" "${wall[block50]}")" \
  "shuffled / ordered" "$(ratio "${wall[block100s]}" "${wall[block100]}")"
echo
distinct=$(echo "$sums" | tr ' ' '\n' | grep -v '^$' | sort -u | wc -l)
echo "sha256 of the 50^3 result: ${sums%% *}$([ "$distinct" -eq 1 ] && echo " (same in every round)" || echo " (DIFFERS between rounds)")"
