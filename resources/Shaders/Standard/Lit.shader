{
  "renderQueue": 2000,
  "properties": {
    "_Color": {"type": "Color", "default": [1, 1, 1, 1]},
    "_MainTex": {"type": "Texture"},
    "_Surface": {"type": "Float", "default": 0},
    "_SrcBlend": {"type": "Float", "default": 1},
    "_DstBlend": {"type": "Float", "default": 0},
    "_ZWrite": {"type": "Float", "default": 1}
  }
}
