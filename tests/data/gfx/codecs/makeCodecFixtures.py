# Writes the codec fixtures beside it with Pillow 9.4 and ImageMagick 6.9 (Debian 12),
# each beside the pixels Pillow decodes from it (NAME.expected.png). Run once with
# /usr/bin/python3 in this folder; the tests need neither tool.
from PIL import Image
import struct, subprocess, os
def grad(w, h, mode='RGB'):
    im = Image.new('RGB', (w, h))
    im.putdata([((x*23+y*7)&255, (x*5+y*31)&255, (x*y*3+11)&255) for y in range(h) for x in range(w)])
    return im
def expect(src, name, mode):
    Image.open(src).convert(mode).save(name)
# BMP
grad(97, 3).save('bmp24_40.bmp'); expect('bmp24_40.bmp', 'bmp24_40.expected.png', 'RGB')
p = grad(13, 6).quantize(40); p.save('bmp8_40.bmp'); expect('bmp8_40.bmp', 'bmp8_40.expected.png', 'RGB')
grad(13, 5).save('src24.png')
subprocess.check_call(['/usr/bin/convert', 'src24.png', '-type', 'TrueColor', 'bmp24_124.bmp'])
expect('bmp24_124.bmp', 'bmp24_124.expected.png', 'RGB')
grad(11, 4).quantize(20).save('src8.png')
subprocess.check_call(['/usr/bin/convert', 'src8.png', '-type', 'Palette', '-compress', 'None', 'bmp8_124.bmp'])
expect('bmp8_124.bmp', 'bmp8_124.expected.png', 'RGB')
# GIF
g = grad(21, 19).quantize(64); g.save('interlaced.gif')
expect('interlaced.gif', 'interlaced.expected.png', 'RGB')
t = grad(9, 5).quantize(16)
pal = t.getpalette(); pal[3*3:3*3+3] = [0,0,0]; t.putpalette(pal)
t.save('transparent.gif', transparency=3, interlace=0)
expect('transparent.gif', 'transparent.expected.png', 'RGBA')
# TGA
gr = grad(7, 5).convert('L')
gr.save('grey.tga'); gr.save('grey_rle.tga', compression='tga_rle')
expect('grey.tga', 'grey.expected.png', 'RGB'); expect('grey_rle.tga', 'grey_rle.expected.png', 'RGB')
# JPEG whole (Pillow and libjpeg may differ by 1), and cut short
ph = grad(29, 21); ph.save('photo.jpg', quality=90); expect('photo.jpg', 'photo.expected.png', 'RGB')
grad(32, 32).save('full.jpg', quality=90)
b = open('full.jpg','rb').read(); open('truncated.jpg','wb').write(b[:len(b)//2])
# 16-bit grey PNG
g16 = Image.new('I;16', (5, 3)); g16.putdata([0x1234 + 0x0101*i*37 & 0xFFFF for i in range(15)]); g16.save('grey16.png')
open('grey16.le16','wb').write(Image.open('grey16.png').tobytes('raw', 'I;16'))
# Colour TGA (plain, run-length, with alpha, colour-mapped) and 8-bit PNG files,
# each beside NAME.rgba: the 8-bit red, green, blue, alpha Pillow decodes from it.
def raw(src, name):
    open(name, 'wb').write(Image.open(src).convert('RGBA').tobytes())
grad(23, 7).save('rgb.tga'); raw('rgb.tga', 'rgb.tga.rgba')
grad(40, 6).save('rgb_rle.tga', compression='tga_rle'); raw('rgb_rle.tga', 'rgb_rle.tga.rgba')
a = grad(9, 4).convert('RGBA'); a.putalpha(Image.linear_gradient('L').resize((9, 4)))
a.save('rgba.tga'); raw('rgba.tga', 'rgba.tga.rgba')
grad(11, 5).quantize(12).save('palette.tga'); raw('palette.tga', 'palette.tga.rgba')
grad(17, 9).save('rgb.png'); raw('rgb.png', 'rgb.png.rgba')
a.save('rgba.png'); raw('rgba.png', 'rgba.png.rgba')
grad(15, 6).convert('L').save('grey.png'); raw('grey.png', 'grey.png.rgba')
q = grad(12, 7).quantize(10); q.save('palette_trns.png', transparency=4); raw('palette_trns.png', 'palette_trns.png.rgba')
