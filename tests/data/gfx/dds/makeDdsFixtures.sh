#!/bin/sh
# Writes the DDS fixtures beside it with ImageMagick 6.9 (Debian 12), each beside
# the top level's pixels ImageMagick decodes from it (NAME.rgba, 8-bit red, green,
# blue, alpha). Run once in this folder; the tests need no tool.
set -e
IM=/usr/bin/convert
$IM -size 6x5 gradient:red-blue -alpha set -channel A -fx "i/w" +channel src.png
$IM src.png -define dds:compression=dxt1 -define dds:mipmaps=0 dxt1_6x5.dds
$IM -size 16x8 gradient:yellow-navy -alpha set -channel A -fx "j/h" +channel src16.png
$IM src16.png -define dds:compression=dxt5 dxt5_16x8_mips.dds
$IM -size 8x8 plasma:fractal -seed 7 -alpha set -channel A -fx "(i+j)/16" +channel src8.png
$IM src8.png -define dds:compression=none rgba_8x8_mips.dds
for f in dxt1_6x5 dxt5_16x8_mips rgba_8x8_mips; do $IM "$f.dds" -depth 8 "rgba:$f.rgba"; done
rm -f src.png src16.png src8.png
