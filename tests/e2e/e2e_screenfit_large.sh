# Windows on a 1280x800 screen at the scales 1, 1.5 and 2 (screenfit.sh).
export E2E_SCREEN=1280x800x24
source "$(dirname "$0")/screenfit.sh"
