#!/usr/bin/env bash
# Feeds the simulated game a match every few seconds for the demonstration:
# the local player "Player" against a handful of opponents, in network mode.
opponents=(Alice Marisa%20K Sakuya Youmu)
sleep 8
for i in $(seq 1 40); do
  own=$((RANDOM % 15)); other=$((RANDOM % 15))
  if [ $((RANDOM % 3)) = 0 ]; then lw=1; rw=2; else lw=2; rw=$((RANDOM % 2)); fi
  echo "match lchar=$own rchar=$other lwins=$lw rwins=$rw comm=4 peer=0x0100007F play=1500 lname=Player rname=${opponents[$((RANDOM % 4))]}"
  sleep 4
done
# Keep the game open until the demonstration ends.
sleep infinity
