# Sourced by the scripts that run the programs against the sandbox marketplace.

# start_sandbox OUT_FILE SANDBOX [ARGS...]: starts the sandbox in the background with its
# printed lines in OUT_FILE, sets sandbox_pid and waits (30 s at most) for its "ready" line.
start_sandbox() {
  local out=$1
  shift
  "$@" >"$out" 2>&1 &
  sandbox_pid=$!
  for _ in $(seq 300); do
    grep -q '^ready$' "$out" && return 0
    sleep 0.1
  done
  cat "$out"
  echo "the sandbox did not start"
  return 1
}

# sandbox_address OUT_FILE NAME: one of its printed addresses (gateway, shop.putong, ...).
sandbox_address() {
  sed -n "s/^$2=//p" "$1"
}

# write_options HOME: description pictures on (failed ones retried, then removed), Taobao
# Assistant 4.X, written the way the settings page saves them (GBK, CR LF).
write_options() {
  printf '[DL_PIC]\r\ndownload=\xd5\xe6\r\ntaobao_only=\xbc\xd9\r\nfall=3\r\n[SAVE]\r\ntype=4\r\n' \
    >"$1/options/options.ini"
}
