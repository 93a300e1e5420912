#!/bin/sh
# Stands in for the desktop's default program for links in the host e2e run.
printf '%s\n' "$1" >> "$DV_E2E_OPENED"
