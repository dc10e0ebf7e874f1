// The post effects the engine looks up by name: "GlowPostFx" adds the glow
// bin's buffer, blurred, to the picture right after the bin draws.

singleton GFXStateBlockData(PFX_AddStateBlock)
{
   zDefined = true;
   zEnable = false;
   zWriteEnable = false;
   blendDefined = true;
   blendEnable = true;
   blendSrc = GFXBlendOne;
   blendDest = GFXBlendOne;
   samplersDefined = true;
   samplerStates[0] = SamplerClampLinear;
};

singleton GFXStateBlockData(PFX_DefaultStateBlock)
{
   zDefined = true;
   zEnable = false;
   zWriteEnable = false;
   samplersDefined = true;
   samplerStates[0] = SamplerClampLinear;
};

// An effect enables only when its namespace answers yes: every effect of
// the game may, so "isEnabled" and enable() do what they say.
function PostEffect::onEnabled(%this)
{
   return true;
}

singleton PostEffect(GlowPostFx)
{
   renderTime = "PFXAfterBin";
   renderBin = "GlowBin";
   shader = PFX_GlowBlurShader;
   stateBlock = PFX_AddStateBlock;
   texture[0] = "#glowbuffer";
   target = "$backBuffer";
   isEnabled = true;
};

// The selection outline: the selection bin draws only while this effect is
// enabled, and the game switches it on when something is selected.
singleton PostEffect(SelectionPostFx)
{
   renderTime = "PFXAfterDiffuse";
   shader = PFX_PassThruShader;
   stateBlock = PFX_AddStateBlock;
   texture[0] = "#selection";
   target = "$backBuffer";
   isEnabled = false;
};
