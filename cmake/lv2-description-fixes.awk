# Corrections to the LV2 description that JUCE's helper generates.
# - The maker's e-mail is written as a bare address, which hosts resolve as a file path; it
#   becomes a mailto: IRI.
# Usage: awk -v out=FIXED.ttl -f lv2-description-fixes.awk dsp.ttl

$1 == "foaf:mbox" && $2 !~ /^<mailto:/ { sub (/foaf:mbox </, "foaf:mbox <mailto:") }
{ print > out }
