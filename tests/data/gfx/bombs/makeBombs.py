# Writes the files whose headers claim far more than their data holds: a GIF
# screen of 16384 x 16384, a JPEG frame of 16000 x 16000 and an MNG header of
# 10000 x 10000. Run once with /usr/bin/python3 (Pillow) in this folder.
import io, struct, zlib
from PIL import Image

def patch_gif():
    out = io.BytesIO()
    Image.new('P', (1, 1)).save(out, 'GIF')
    b = bytearray(out.getvalue())
    b[6:10] = struct.pack('<HH', 16384, 16384)
    open('screen16384.gif', 'wb').write(b)

def patch_jpeg():
    out = io.BytesIO()
    Image.new('RGB', (16, 16), (90, 120, 200)).save(out, 'JPEG')
    b = bytearray(out.getvalue())
    i = b.index(b'\xff\xc0')
    b[i + 5:i + 9] = struct.pack('>HH', 16000, 16000)
    open('frame16000.jpg', 'wb').write(b)

def mng():
    body = b'MHDR' + struct.pack('>IIIIIII', 10000, 10000, 1, 0, 0, 0, 0)
    chunk = struct.pack('>I', 28) + body + struct.pack('>I', zlib.crc32(body))
    open('header10000.mng', 'wb').write(b'\x8aMNG\r\n\x1a\n' + chunk)

patch_gif()
patch_jpeg()
mng()
