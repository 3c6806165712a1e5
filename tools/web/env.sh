# Sourced by the web build scripts: where the WebAssembly tool chain and its caches live.
#   SALON_WEB_CACHE   the libraries built for WebAssembly and emscripten's own cache
#                     (default ~/.cache/salon-web); built once, kept between builds
# Debian's emscripten keeps its system-library cache frozen under /usr/share: a writable copy
# goes into the cache folder. Its JavaScript optimiser needs Debian's node modules.
SALON_WEB_CACHE=${SALON_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/salon-web}
export SALON_WEB_CACHE
export EM_CACHE="$SALON_WEB_CACHE/emcache"
export EM_FROZEN_CACHE=0
export SALON_WEB_PREFIX="$SALON_WEB_CACHE/prefix"
if [ -z "${NODE_PATH:-}" ] && command -v dpkg > /dev/null; then
  acorn=$(dpkg -L node-acorn 2> /dev/null | grep -m1 -E '/(node_modules|nodejs)/acorn$' || true)
  [ -n "$acorn" ] && export NODE_PATH=$(dirname "$acorn")
fi

salon_web_emcache() {
  if [ ! -f "$EM_CACHE/.copied" ]; then
    local frozen
    frozen=$(EM_CACHE= em-config CACHE)
    mkdir -p "$EM_CACHE"
    cp -a "$frozen/." "$EM_CACHE/"
    rm -f "$EM_CACHE/cache.lock"
    touch "$EM_CACHE/.copied"
  fi
}
