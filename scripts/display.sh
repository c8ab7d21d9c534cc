# Sourced by the test scripts: `with_display CMD...` runs CMD with a display, starting a virtual
# one (xvfb-run) when there is none; without xvfb-run it runs CMD as it is (window tests skip).
with_display() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || ! command -v xvfb-run >/dev/null; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1920x1920x24 -nolisten tcp" "$@"
  fi
}
