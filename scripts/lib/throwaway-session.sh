# Sourced by the screenshot scripts: throw-away user folders in $TMP (HOME and
# the XDG folders point there) and a list of background processes, both gone
# when the script ends. Add a process with: some_program & pids+=($!)
TMP=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$TMP"; }
trap cleanup EXIT

mkdir -p "$TMP"/{home,config,data,runtime}
chmod 700 "$TMP/runtime"
export HOME=$TMP/home XDG_CONFIG_HOME=$TMP/config XDG_DATA_HOME=$TMP/data XDG_RUNTIME_DIR=$TMP/runtime
