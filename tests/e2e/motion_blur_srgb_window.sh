#!/usr/bin/env bash
# The GL test binary runs on a linear window; the show's window is sRGB, where
# the accumulation converts every byte through the sRGB curve. This runs the
# motion blur's comparisons with glAccum (made-up frames and the garden's
# own) on such a window.
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
binary="$FOUNTAIN_BUILD_DIR/tests/gl_tests"
[ -x "$binary" ] || fail "no GL test binary at $binary"

# An empty override keeps every extension, so the window gets its sRGB format.
run_program "the GL tests" "$work/out" "$work/err" env MESA_EXTENSION_OVERRIDE= "$binary" \
    --gtest_filter='MotionBlur.*:MotionBlurShowFrames.*' --gtest_output="xml:$work/result.xml"
[ "$RUN_CODE" -eq 0 ] || { cat "$work/out" "$work/err"; fail "the motion blur tests failed on an sRGB window"; }
grep -q 'name="window_encoding" value="sRGB"' "$work/result.xml" || { cat "$work/result.xml"; fail "the window was not sRGB"; }
grep -q '\[  PASSED  \] 4 tests' "$work/out" || { cat "$work/out" "$work/err"; fail "not all four tests passed"; }
echo "PASS: the motion blur follows glAccum on an sRGB window"
