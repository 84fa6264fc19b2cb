# PNG tiles read back by a second decoder (ImageMagick): the PNG job's twelve tiles and its atlas
# have the RGB of the BMP job's wherever they are opaque, and are transparent exactly where the
# BMP files are black ("nothing here"); the bundled images have no black artwork. No display.
source "$(dirname "$0")/lib.sh"

BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch
examples=$(copy_examples)
cd "$examples"

png=$("$BATCH" --tiled isometric-png-grass-sand.txt) || fail "batch run failed on the PNG job"
bmp=$("$BATCH" --tiled isometric-grass-sand.txt) || fail "batch run failed on the BMP job"
converted=$("$BATCH" --tiled --format png isometric-grass-sand.txt) || fail "batch run failed with --format png"
for name in 00 01 02 03 04 05 06 07 08 09 10 11 atlas; do
  for folder in "$png" "$converted"; do
    file=$folder/$name.png
    [ -f "$file" ] || fail "no $file"
    [ "$(identify -format '%[channels]' "$file")" = srgba ] || fail "$file has no alpha channel"
    # Opaque pixels over black give the BMP's pixels; the alpha is the BMP's "not black".
    convert "$file" -background black -alpha remove -alpha off "$WORK/rgb.png"
    differing=$(compare -metric AE "$WORK/rgb.png" "$bmp/$name.bmp" null: 2>&1 || true)
    [ "$differing" = 0 ] || fail "$file: $differing pixels differ from $name.bmp"
    convert "$file" -alpha extract "$WORK/alpha.png"
    convert "$bmp/$name.bmp" -fill white +opaque black "$WORK/there.png"
    differing=$(compare -metric AE "$WORK/alpha.png" "$WORK/there.png" null: 2>&1 || true)
    [ "$differing" = 0 ] || fail "$file: alpha differs from where $name.bmp is not black in $differing pixels"
  done
done
grep -q 'source="atlas.png" width=' "$png/tileset.tsx" || fail "the PNG tileset does not name atlas.png without a colour key"
grep -q 'source="atlas.bmp" trans="000000"' "$bmp/tileset.tsx" || fail "the BMP tileset lost its colour key"
echo "png export: twelve tiles and the atlas as the BMP files, transparent where they are black"
