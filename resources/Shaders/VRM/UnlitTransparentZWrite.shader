{
  "renderQueue": 3000,
  "properties": {
    "_Color": {"type": "Color", "default": [1, 1, 1, 1]},
    "_MainTex": {"type": "Texture"}
  }
}
