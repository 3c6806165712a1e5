#!/usr/bin/env bash
# Power cuts, simulated: the progress store runs on an ext4 file system in a loop device, and
# the image under it (what has reached the "disk") is copied at random moments while writes
# are acknowledged, and 1, 6, 12 and 35 s after the last one. Each copy is then repaired as
# after a power cut (e2fsck replays the file system journal), the store file is taken out of
# it, and the writes it lost are counted: acknowledged before the copy began, yet missing.
#
#   sudo bench/power_cut/run.sh build/bench/store_power_writer [full normal]
# Needs root (mount), e2fsprogs; leaves nothing mounted behind.
set -euo pipefail
writer=$(readlink -f "${1:?the store_power_writer program}")
shift
if [[ $# -eq 0 ]]; then modes=(normal full); else modes=("$@"); fi
work=$(mktemp -d /tmp/salon-power-cut.XXXXXX)
cleanup() {
  [[ -n "${pid:-}" ]] && kill -9 "$pid" 2>/dev/null || true
  mountpoint -q "$work/mnt" && umount "$work/mnt" || true
  rm -rf "$work"
}
trap cleanup EXIT
writes=300 interval_ms=20

acked() { grep -c '^acked' "$work/acks.txt" || true; }
cut() {  # name: copy the image as it is on the disk now
  local before; before=$(acked)
  cp --sparse=always "$work/fs.img" "$work/cut-$1.img"
  echo "$1 $before" >> "$work/cuts.txt"
}

for mode in "${modes[@]}"; do
  rm -f "$work"/*.img "$work/cuts.txt" "$work/acks.txt"
  truncate -s 64M "$work/fs.img"
  mkfs.ext4 -q -F "$work/fs.img"
  mkdir -p "$work/mnt"
  mount -o loop "$work/fs.img" "$work/mnt"
  "$writer" write "$work/mnt/progress.db" "$mode" "$writes" "$interval_ms" > "$work/acks.txt" &
  pid=$!
  for n in 1 2 3 4; do  # while writes are acknowledged
    sleep "$(awk -v s=$RANDOM 'BEGIN { printf "%.2f", 0.3 + (s % 1000) / 1000.0 * 1.1 }')"
    cut "during-$n"
  done
  until grep -q '^done' "$work/acks.txt"; do sleep 0.05; done
  last=0
  for after in 1 6 12 35; do
    sleep $((after - last)); last=$after
    cut "after-${after}s"
  done
  kill -9 "$pid"; wait "$pid" 2>/dev/null || true; pid=
  umount "$work/mnt"
  while read -r name before; do
    img="$work/cut-$name.img" out="$work/out-$name"
    mkdir -p "$out"
    e2fsck -fy "$img" > /dev/null 2>&1 || true
    for f in progress.db progress.db-wal; do
      debugfs -R "dump /$f $out/$f" "$img" > /dev/null 2>&1 || true
      [[ -s "$out/$f" ]] || rm -f "$out/$f"
    done
    if [[ -f "$out/progress.db" ]]; then
      read -r present lost state < <("$writer" check "$out/progress.db" "$before" 2>/dev/null)
    else
      present=0 lost=$before state="no-file"
    fi
    printf '%-7s %-12s acknowledged %3d  kept %3d  lost %3d  %s\n' "$mode" "$name" "$before" "$present" "$lost" "$state"
  done < "$work/cuts.txt"
done
