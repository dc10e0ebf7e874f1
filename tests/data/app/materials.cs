// Materials, texture mappings, custom materials and shader data as a script
// declares and queries them.
new Material(GraniteMat) { diffuseMap[0] = "art/rock/granite.png"; };
echo("mapTo " @ GraniteMat.mapTo);
echo("mapping " @ getMaterialMapping("granite.png"));

new Material(AliasMat) { diffuseMap[1] = "keep.png"; };
AliasMat.baseTex[1] = "";
echo("baseTex empty " @ AliasMat.diffuseMap[1]);
AliasMat.baseTex[1] = "changed.png";
echo("baseTex set " @ AliasMat.diffuseMap[1]);
AliasMat.save("saved.cs");
%file = new FileObject();
%file.openForRead("saved.cs");
%diffuse = 0;
%alias = 0;
while (!%file.isEOF())
{
   %line = %file.readLine();
   if (strstr(%line, "diffuseMap[1]") >= 0)
      %diffuse++;
   if (strstr(%line, "baseTex") >= 0 || strstr(%line, "colorMultiply") >= 0)
      %alias++;
}
%file.close();
%file.delete();
echo("saved diffuseMap " @ %diffuse @ " aliases " @ %alias);

new Material(AnimMat);
AnimMat.animFlags[0] = 5;
echo("animFlags " @ AnimMat.animFlags[0] @ " names " @ AnimMat.getAnimFlags(0));
foreach$ (%text in "0x10 010 abc")
{
   AnimMat.animFlags[1] = %text;
   echo("animFlags " @ %text @ " " @ AnimMat.animFlags[1] @ " [" @ AnimMat.getAnimFlags(1) @ "]");
}
foreach$ (%stage in "-1 4 1000000000")
   echo("getAnimFlags " @ %stage @ " [" @ AnimMat.getAnimFlags(%stage) @ "]");

new Material(BlendMat) { translucent = true; translucentBlendOp = NoSuchOp; };
echo("blendOp " @ BlendMat.translucentBlendOp);

new Material(DefaultMat);
echo("defaults " @ DefaultMat.castShadows SPC DefaultMat.castDynamicShadows SPC DefaultMat.showFootprints
     SPC DefaultMat.alphaRef SPC DefaultMat.translucentBlendOp);

addMaterialMapping("Grass", "GrassA");
addMaterialMapping("GRASS", "GrassB");
echo("grass " @ getMaterialMapping("grass"));
echo("unmapped begin");
addMaterialMapping("unmapped_mat", "One");
addMaterialMapping("unmapped_mat", "Two");
echo("unmapped end");
echo("never [" @ getMaterialMapping("neverMapped") @ "]");
echo("dump begin");
dumpMaterialInstances();
echo("dump end");

new ShaderData(HandShader) { samplerNames[0] = "diffuseMap"; samplerNames[1] = "$s1"; };
echo("sampler " @ HandShader.samplerNames[0] SPC HandShader.samplerNames[1]);
HandShader.reload();

%eight = "";
for (%i = 0; %i < 8; %i++)
   %eight = %eight @ "sampler[\"s" @ %i @ "\"] = \"t" @ %i @ ".png\";";
eval("new CustomMaterial(EightMat) { shader = HandShader; " @ %eight @ " };");
echo("eight " @ isObject(EightMat));
eval("new CustomMaterial(NineMat) { shader = HandShader; " @ %eight @ " sampler[\"s8\"] = \"t8.png\"; };");
echo("nine " @ isObject(NineMat));
new CustomMaterial(MissingShaderMat) { shader = NoSuchShader; };
echo("missing " @ isObject(MissingShaderMat));
new CustomMaterial() { mapTo = "nameless.png"; };
echo("done");
