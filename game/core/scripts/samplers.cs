// The sampler states the start-up scripts' state blocks share.

new GFXSamplerStateData(SamplerClampLinear)
{
   addressModeU = GFXAddressClamp;
   addressModeV = GFXAddressClamp;
   addressModeW = GFXAddressClamp;
   magFilter = GFXTextureFilterLinear;
   minFilter = GFXTextureFilterLinear;
   mipFilter = GFXTextureFilterLinear;
};

new GFXSamplerStateData(SamplerClampPoint)
{
   addressModeU = GFXAddressClamp;
   addressModeV = GFXAddressClamp;
   addressModeW = GFXAddressClamp;
   magFilter = GFXTextureFilterPoint;
   minFilter = GFXTextureFilterPoint;
   mipFilter = GFXTextureFilterPoint;
};

new GFXSamplerStateData(SamplerWrapLinear)
{
   addressModeU = GFXAddressWrap;
   addressModeV = GFXAddressWrap;
   addressModeW = GFXAddressWrap;
   magFilter = GFXTextureFilterLinear;
   minFilter = GFXTextureFilterLinear;
   mipFilter = GFXTextureFilterLinear;
};

new GFXSamplerStateData(SamplerWrapPoint)
{
   addressModeU = GFXAddressWrap;
   addressModeV = GFXAddressWrap;
   addressModeW = GFXAddressWrap;
   magFilter = GFXTextureFilterPoint;
   minFilter = GFXTextureFilterPoint;
   mipFilter = GFXTextureFilterPoint;
};
