cd /tmp/h21s && export LUMB_BUILD=/tmp/h21s/build && bash tools/test.sh "$@"
