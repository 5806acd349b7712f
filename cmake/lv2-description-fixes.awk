# Corrections to the LV2 description that JUCE's helper generates.
# - With fix_scale_points=1 (JUCE 7): the helper writes a choice parameter's scale points as
#   normalised values (0, 0.25 ...) although the range is the plain one (0 ... N-1), so hosts label
#   the wrong choice. Each point becomes minimum + value x (maximum - minimum).
# - The maker's e-mail is written as a bare address, which hosts resolve as a file path; it
#   becomes a mailto: IRI.
# Usage: awk -v out=FIXED.ttl -v fix_scale_points=1 -f lv2-description-fixes.awk dsp.ttl

/^[^ \t]/ { minimum = ""; maximum = "" }
$1 == "lv2:minimum" { minimum = $2 + 0 }
$1 == "lv2:maximum" { maximum = $2 + 0 }
fix_scale_points && $1 == "rdf:value" && minimum != "" && maximum != "" {
    sub (/rdf:value [^ ;]+/, sprintf ("rdf:value %.9g", minimum + ($2 + 0) * (maximum - minimum)))
}
$1 == "foaf:mbox" && $2 !~ /^<mailto:/ { sub (/foaf:mbox </, "foaf:mbox <mailto:") }
{ print > out }
